#pragma once

#include <cstddef>
#include <memory>

// A part of a tree item that only items of one level use (the row properties
// of rows, the page and headers of sections). A document holds tens of
// thousands of items, most of them paragraphs, cells and rows of a single
// paragraph, so the part is kept apart and made on the first change: an item
// that never changes it reads the part as Init makes it and holds only a
// null pointer.
template <typename T, void (*Init)(T*)>
class DocItemPart
{
public:
    DocItemPart() = default;
    DocItemPart(const DocItemPart& other) : part_(other.part_ ? new T(*other.part_) : nullptr) {}
    DocItemPart& operator=(const DocItemPart& other)
    {
        if (this != &other)
            part_.reset(other.part_ ? new T(*other.part_) : nullptr);
        return *this;
    }
    DocItemPart& operator=(const T& value)
    {
        *get() = value;
        return *this;
    }

    // The part to change, made as Init makes it when the item had none.
    T* get()
    {
        if (!part_)
        {
            part_.reset(new T);
            Init(part_.get());
        }
        return part_.get();
    }
    // The part to read: the item's own, or the one Init makes.
    const T* get() const { return part_ ? part_.get() : initial(); }
    T* operator->() { return get(); }
    const T* operator->() const { return get(); }
    T& operator*() { return *get(); }
    const T& operator*() const { return *get(); }
    // Parts that are arrays: their entries.
    auto& operator[](std::size_t i) { return (*get())[i]; }
    const auto& operator[](std::size_t i) const { return (*get())[i]; }
    auto begin() { return get()->begin(); }
    auto end() { return get()->end(); }
    auto begin() const { return get()->begin(); }
    auto end() const { return get()->end(); }
    // The item's own part, or NULL when it has none.
    T* held() { return part_.get(); }
    // Forgets the part: the item reads as Init makes it again.
    void reset() { part_.reset(); }

private:
    static const T* initial()
    {
        static const T made = [] {
            T t;
            Init(&t);
            return t;
        }();
        return &made;
    }
    std::unique_ptr<T> part_;
};
