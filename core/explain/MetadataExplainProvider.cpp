#include "core/explain/MetadataExplainProvider.h"

#include "core/platform/ContentType.h"
#include "core/platform/ExtendedAttributes.h"
#include "core/platform/FileAccess.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/LocaleFormat.h"
#include "core/platform/PlatformTexts.h"
#include "core/platform/RecentlyUsed.h"
#include "core/platform/Unicode.h"

#include <QString>
#include <QUrl>

namespace bytemere {

namespace {

using platform::FileAttributes;

void kindFacts(const ExplainRequest& request, const std::string& path, const std::optional<FileAttributes>& attributes,
    std::vector<Evidence>& facts)
{
    const auto extension = request.pathExtension();
    if (request.isDirectory && !extension) {
        return;
    }
    auto type = platform::contentTypeForName(lastPathComponent(path));
    // When the name says nothing (no extension, or one no type claims), what is on disk decides: a folder
    // is a folder, and the first bytes of a regular file tell its type.
    if (!type && attributes && attributes->kind == ObjType::directory) {
        type = platform::contentTypeForFolder();
    } else if (!type && attributes && attributes->kind == ObjType::regular) {
        if (attributes->logicalSize == 0) {
            type = platform::contentTypeForContent({});
        } else if (const auto bytes = platform::readFilePrefix(path, platform::contentSniffLength)) {
            type = platform::contentTypeForContent(*bytes);
        }
    }
    if (type) {
        facts.push_back({"type", EvidenceKind::identity, "Kind", type->description, type->identifier});
    }
}

void fileFlagFacts(const std::optional<FileAttributes>& attributes, std::vector<Evidence>& facts)
{
    if (!attributes) {
        return;
    }
    if (attributes->compressed) {
        facts.push_back({"flags", EvidenceKind::space, "Compressed", "Yes",
            "Stored with filesystem compression — it occupies less space on disk than its logical size suggests."});
    }
    if (attributes->immutable) {
        facts.push_back({"flags", EvidenceKind::space, "Locked", "Yes",
            "Marked immutable; it cannot be removed without clearing the flag."});
    }
    if (attributes->kind != ObjType::directory && attributes->linkCount >= 2) {
        const auto count = std::to_string(attributes->linkCount);
        facts.push_back({"flags", EvidenceKind::space, "Hard links", count + " references",
            "The same data is reachable from " + count
                + " paths. Deleting this one frees nothing until the others go "
                  "too."});
    }
}

// An attribute's text, without the terminating NUL some tools store; nullopt unless it is UTF-8.
std::optional<std::string> attributeText(const std::string& path, const char* name)
{
    auto bytes = platform::extendedAttribute(path, name);
    if (!bytes) {
        return std::nullopt;
    }
    while (!bytes->empty() && bytes->back() == '\0') {
        bytes->pop_back();
    }
    if (!platform::isValidUtf8(*bytes)) {
        return std::nullopt;
    }
    return bytes;
}

void downloadFacts(const std::string& path, std::vector<Evidence>& facts)
{
    for (const char* attribute : {platform::originURLAttribute, platform::referrerURLAttribute}) {
        const auto entry = attributeText(path, attribute);
        if (!entry || entry->empty()) {
            continue;
        }
        const QUrl url(QString::fromStdString(*entry), QUrl::StrictMode);
        const QString host = url.isValid() ? url.host() : QString();
        facts.push_back({"spotlight", EvidenceKind::provenance, "Downloaded from",
            host.isEmpty() ? *entry : host.toStdString(), *entry});
        return;
    }
}

void usageFacts(const std::string& list, const std::string& path, std::vector<Evidence>& facts)
{
    const auto use = platform::recentUse(list, path);
    if (!use) {
        return;
    }
    if (use->lastUsed) {
        facts.push_back({"spotlight", EvidenceKind::usage, "Last opened", platform::abbreviatedDate(*use->lastUsed),
            std::string(platform::texts::lastOpenedDetail)});
    }
    if (use->useCount > 0) {
        facts.push_back(
            {"spotlight", EvidenceKind::usage, "Times opened", std::to_string(use->useCount), std::nullopt});
    }
}

} // namespace

MetadataExplainProvider::MetadataExplainProvider(std::string recentlyUsedList)
    : recentlyUsedList_(std::move(recentlyUsedList))
{
}

MetadataExplainProvider::MetadataExplainProvider()
    : MetadataExplainProvider(platform::defaultRecentlyUsedPath())
{
}

std::vector<Evidence> MetadataExplainProvider::facts(const ExplainRequest& request) const
{
    const std::string& path = request.resolvedPath();
    std::optional<FileAttributes> attributes;
    if (auto read = platform::fileAttributes(path)) {
        attributes = *read;
    }
    std::vector<Evidence> facts;
    kindFacts(request, path, attributes, facts);
    fileFlagFacts(attributes, facts);
    downloadFacts(path, facts);
    usageFacts(recentlyUsedList_, path, facts);
    const auto shape = shapeFacts(request.shape);
    facts.insert(facts.end(), shape.begin(), shape.end());
    return facts;
}

std::vector<Evidence> MetadataExplainProvider::shapeFacts(const std::optional<DirShape>& shape)
{
    std::vector<Evidence> facts;
    if (!shape) {
        return facts;
    }
    if (shape->fileCount >= 1) {
        std::string value = platform::groupedInteger(shape->fileCount) + " files";
        if (shape->childDirectoryCount >= 1) {
            value += " in " + platform::groupedInteger(shape->childDirectoryCount) + " folders";
        }
        facts.push_back({"shape", EvidenceKind::contents, "Contains", std::move(value), std::nullopt});
    }
    if (shape->largestChildName && shape->largestChildBytes >= 1) {
        facts.push_back({"shape", EvidenceKind::contents, "Largest item",
            *shape->largestChildName + " — " + platform::fileSizeText(shape->largestChildBytes), std::nullopt});
    }
    if (!shape->categories.empty()) {
        std::string value;
        for (const auto& share : shape->categories) {
            if (!value.empty()) {
                value += ", ";
            }
            value += std::string(displayName(share.category)) + " " + platform::fileSizeText(share.bytes);
        }
        facts.push_back({"shape", EvidenceKind::contents, "Mostly", std::move(value), std::nullopt});
    }
    if (shape->newestModifiedSec >= 1) {
        facts.push_back({"shape", EvidenceKind::usage, "Newest change",
            platform::abbreviatedDate(static_cast<double>(shape->newestModifiedSec)),
            "The most recent modification anywhere inside this folder."});
    }
    return facts;
}

} // namespace bytemere
