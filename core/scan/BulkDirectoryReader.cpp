#include "core/scan/BulkDirectoryReader.h"

#include "core/platform/DirectoryStream.h"
#include "core/platform/FileStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <span>
#include <system_error>

namespace bytemere {

namespace {

std::span<std::byte> threadBuffer()
{
    constexpr std::size_t size = platform::DirectoryStream::preferredBufferSize;
    thread_local std::unique_ptr<std::byte[]> buffer = std::make_unique_for_overwrite<std::byte[]>(size);
    return {buffer.get(), size};
}

[[noreturn]] void fail(int error)
{
    throw std::system_error(error != 0 ? error : EIO, std::generic_category());
}

} // namespace

std::vector<RawEntry> BulkDirectoryReader::readEntries(int fd) const
{
    std::vector<RawEntry> entries = listNames(fd);
    describe(fd, entries);
    return entries;
}

std::vector<RawEntry> BulkDirectoryReader::listNames(int fd)
{
    std::vector<RawEntry> entries;
    platform::DirectoryStream stream(fd, threadBuffer());
    while (std::optional<platform::DirectoryName> listed = stream.next()) {
        RawEntry& entry = entries.emplace_back();
        entry.name = listed->name;
        entry.objType = listed->kind;
        entry.fileID = listed->inode;
    }
    if (stream.error() != 0) {
        fail(stream.error());
    }
    return entries;
}

void BulkDirectoryReader::describe(int fd, std::vector<RawEntry>& entries)
{
    if (entries.empty()) {
        return;
    }
    thread_local std::vector<std::uint32_t> order;
    order.resize(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
        return entries[a].fileID < entries[b].fileID;
    });

    std::size_t vanished = 0;
    std::size_t refused = 0;
    for (std::uint32_t index : order) {
        RawEntry& entry = entries[index];
        platform::SysResult<platform::FileStatus> status = platform::statEntry(fd, entry.name.c_str());
        if (!status) {
            entry.entryError = status.error();
            vanished += status.error() == ENOENT;
            refused += status.error() == EACCES;
            continue;
        }
        entry.objType = status->kind;
        entry.fileID = status->inode;
        entry.createdSec = status->createdSec;
        entry.modifiedSec = status->modifiedSec;
        entry.accessedSec = status->accessedSec;
        entry.linkCount = status->linkCount;
        entry.logicalSize = status->logicalSize;
        entry.allocatedSize = status->allocatedSize;
        entry.dev = status->device;
    }

    if (refused == entries.size()) {
        fail(EACCES);
    }
    if (vanished != 0) {
        std::erase_if(entries, [](const RawEntry& entry) { return entry.entryError == ENOENT; });
    }
}

} // namespace bytemere
