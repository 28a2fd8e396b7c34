#include "core/platform/JsonReading.h"

#include <vector>

namespace bytemere::platform {

namespace {

using Json = nlohmann::json;

// Builds the document as nlohmann's own parser does, counting depth and an estimate of the memory
// the values take (their slots, the containers' and strings' heap blocks, map nodes and growth
// slack), and stops the parse the moment either passes its limit.
class BoundedDomBuilder {
public:
    explicit BoundedDomBuilder(Json& root)
        : dom_(root, false)
    {
    }

    bool null() { return spend(jsonCost::scalar(inArray())) && dom_.null(); }
    bool boolean(bool value) { return spend(jsonCost::scalar(inArray())) && dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value)
    {
        return spend(jsonCost::scalar(inArray())) && dom_.number_integer(value);
    }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        return spend(jsonCost::scalar(inArray())) && dom_.number_unsigned(value);
    }
    bool number_float(Json::number_float_t value, const std::string& text)
    {
        return spend(jsonCost::scalar(inArray())) && dom_.number_float(value, text);
    }
    bool string(std::string& value) { return spend(jsonCost::string(inArray(), value.size())) && dom_.string(value); }
    bool binary(Json::binary_t& value)
    {
        return spend(jsonCost::value(inArray(), value.size() + jsonCost::heapBlock)) && dom_.binary(value);
    }

    bool start_object(std::size_t size)
    {
        return spend(jsonCost::object(inArray())) && open(false) && dom_.start_object(size);
    }
    bool key(std::string& name) { return spend(jsonCost::key(name.size())) && dom_.key(name); }
    bool end_object()
    {
        inArray_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t size)
    {
        return spend(jsonCost::array(inArray())) && open(true) && dom_.start_array(size);
    }
    bool end_array()
    {
        inArray_.pop_back();
        return dom_.end_array();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        if (error_.empty()) {
            error_ = error.what();
        }
        return dom_.parse_error(0, {}, error);
    }

    [[nodiscard]] const std::string& error() const { return error_; }

private:
    // Whether the value read now is an element of an array.
    [[nodiscard]] bool inArray() const { return !inArray_.empty() && inArray_.back(); }

    bool spend(std::size_t bytes)
    {
        estimate_ += bytes;
        if (estimate_ > jsonMemoryLimit) {
            error_ = memoryLimitRefusal();
            return false;
        }
        return true;
    }

    bool open(bool array)
    {
        if (inArray_.size() >= jsonDepthLimit) {
            error_ = "the document nests deeper than " + std::to_string(jsonDepthLimit) + " levels";
            return false;
        }
        inArray_.push_back(array);
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<bool> inArray_; // one entry per open container, never more than jsonDepthLimit
    std::size_t estimate_ = 0;
    std::string error_;
};

} // namespace

std::string memoryLimitRefusal()
{
    return "the document would take more than " + std::to_string(jsonMemoryLimit >> 20) + " MiB";
}

std::optional<Json> parseJson(std::string_view text, std::string& error)
{
    Json root;
    BoundedDomBuilder builder(root);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text, &builder, Json::input_format_t::json, true, false);
    } catch (const Json::exception& thrown) {
        // The builder reports through parse_error; this keeps any other JSON error inside the loader.
        error = thrown.what();
        return std::nullopt;
    }
    if (!parsed) {
        error = builder.error().empty() ? std::string("malformed JSON") : builder.error();
        return std::nullopt;
    }
    return root;
}

std::optional<Json> parseJson(std::string_view text)
{
    std::string ignored;
    return parseJson(text, ignored);
}

} // namespace bytemere::platform
