// The desktop's own file previewer, which the preview controller uses when it can show the items.
// Linux desktops have none that an application can drive, so NoSystemPreviewer stands in: it is never
// available and can preview nothing, and the application's own peek panel serves every item.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bytemere {

class SystemPreviewer {
public:
    virtual ~SystemPreviewer() = default;

    // Whether there is a system previewer at all.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Whether it can draw a real preview of the file (not just an icon). `answer` runs later, on the
    // interface thread.
    virtual void probe(const std::string& path, std::function<void(bool)> answer) = 0;
    // Shows the files, starting with the first.
    virtual void show(const std::vector<std::string>& paths) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
};

class NoSystemPreviewer final : public SystemPreviewer {
public:
    [[nodiscard]] bool isAvailable() const override { return false; }
    void probe(const std::string&, std::function<void(bool)> answer) override { answer(false); }
    void show(const std::vector<std::string>&) override { }
    void close() override { }
    [[nodiscard]] bool isVisible() const override { return false; }
};

} // namespace bytemere
