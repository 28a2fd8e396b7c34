// The instances of one recognizer as one list that never changes once made, shared by everything that
// holds it: copying it copies a pointer, so a recommendation of hundreds of thousands of instances
// passes from the scan to the views without copying them.
#pragma once

#include "core/taxonomy/CategoryInstance.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace bytemere {

class InstanceList {
public:
    using Instances = std::vector<CategoryInstance>;
    using value_type = CategoryInstance;
    using const_iterator = Instances::const_iterator;
    using iterator = const_iterator;

    InstanceList() = default;
    // Implicit, as a list is made of instances wherever one is written out.
    InstanceList(Instances instances) // NOLINT(google-explicit-constructor)
        : instances_(share(std::move(instances)))
    {
    }
    InstanceList(std::initializer_list<CategoryInstance> instances)
        : InstanceList(Instances(instances))
    {
    }
    explicit InstanceList(std::shared_ptr<const Instances> instances)
        : instances_(std::move(instances))
    {
    }

    [[nodiscard]] const Instances& items() const noexcept { return instances_ ? *instances_ : none(); }
    // Read where a vector of instances is asked for.
    operator const Instances&() const noexcept { return items(); } // NOLINT(google-explicit-constructor)

    [[nodiscard]] const_iterator begin() const noexcept { return items().begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return items().end(); }
    [[nodiscard]] std::size_t size() const noexcept { return items().size(); }
    [[nodiscard]] bool empty() const noexcept { return items().empty(); }
    [[nodiscard]] const CategoryInstance& operator[](std::size_t index) const { return items()[index]; }
    [[nodiscard]] const CategoryInstance& at(std::size_t index) const { return items().at(index); }
    [[nodiscard]] const CategoryInstance& front() const { return items().front(); }
    [[nodiscard]] const CategoryInstance& back() const { return items().back(); }

    // Whether both hold the one list made once (two empty lists are one): what did not change keeps it.
    [[nodiscard]] bool isSameList(const InstanceList& other) const noexcept { return instances_ == other.instances_; }

    // Equal instances in the same order, the same list at once.
    friend bool operator==(const InstanceList& a, const InstanceList& b)
    {
        return a.isSameList(b) || a.items() == b.items();
    }

    // A list of this many instances or more is freed on a worker: freeing hundreds of thousands of
    // paths takes longer than a frame, and the last holder of a list is often the interface thread.
    static constexpr std::size_t freedOnWorkerFrom = 4096;

private:
    [[nodiscard]] static std::shared_ptr<const Instances> share(Instances instances);
    [[nodiscard]] static const Instances& none() noexcept
    {
        static const Instances empty;
        return empty;
    }

    std::shared_ptr<const Instances> instances_;
};

} // namespace bytemere
