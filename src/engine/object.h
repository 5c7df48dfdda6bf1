// Identity and liveness shared by game objects and components, and Ref<T>, the handle that reads as
// empty once its target is gone.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

// Every engine object owns a small shared cell that points back at it. The cell is cleared when the
// object is destroyed, so handles and event subscriptions that hold the cell notice without the
// object having to know who refers to it.
class Object {
public:
    Object() : cell_(std::make_shared<Object*>(this)) {}
    // A copy is a new object with its own identity (prefab instantiation copies components).
    Object(const Object&) : cell_(std::make_shared<Object*>(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { *cell_ = nullptr; }

    const std::shared_ptr<Object*>& cell() const { return cell_; }

private:
    std::shared_ptr<Object*> cell_;
};

namespace detail {
// While World copies a hierarchy, every Ref copied is noted here, so that once the whole copy exists
// a Ref that pointed into the original can be pointed at the matching copy (a prefab's component that
// refers to its own child refers to the instance's child). Set only for the duration of one copy.
struct RefRemap {
    static inline thread_local RefRemap* active = nullptr;
    std::vector<std::shared_ptr<Object*>*> copied;
};
}  // namespace detail

// A handle to an object or component that reads as empty after the target is destroyed (at the end
// of the frame that destroyed it, or at once for an immediate destroy).
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: reads like a pointer
    Ref(T* target) : cell_(target ? static_cast<const Object*>(target)->cell() : nullptr) {}  // NOLINT
    Ref(T& target) : Ref(&target) {}  // NOLINT
    Ref(const Ref& other) : cell_(other.cell_) {
        if (detail::RefRemap::active) detail::RefRemap::active->copied.push_back(&cell_);
    }
    Ref(Ref&&) noexcept = default;
    Ref& operator=(const Ref&) = default;
    Ref& operator=(Ref&&) noexcept = default;

    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

    T* get() const {
        if (!cell_ || !*cell_) return nullptr;
        return static_cast<T*>(*cell_);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::shared_ptr<Object*> cell_;
};

}  // namespace engine
