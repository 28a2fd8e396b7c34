#include "core/decisions/PathJson.h"

#include "core/platform/Unicode.h"

#include <nlohmann/json.hpp>

namespace bytemere {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

std::string percentEncoded(std::string_view bytes)
{
    std::string encoded;
    encoded.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x21 && byte < 0x7F && byte != '%') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0xF];
        }
    }
    return encoded;
}

int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return bytes;
}

std::string bytesKey(const char* key)
{
    return std::string(key) + "Bytes";
}

} // namespace

void setPath(nlohmann::json& object, const char* key, const std::string& path)
{
    if (platform::isValidUtf8(path)) {
        object[key] = path;
        return;
    }
    object[key] = platform::replacingInvalidUtf8(path);
    object[bytesKey(key)] = percentEncoded(path);
}

std::optional<std::string> pathField(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    const auto raw = object.find(bytesKey(key));
    if (raw == object.end()) {
        return found->get<std::string>();
    }
    if (!raw->is_string()) {
        return std::nullopt;
    }
    return percentDecoded(raw->get_ref<const std::string&>());
}

} // namespace bytemere
