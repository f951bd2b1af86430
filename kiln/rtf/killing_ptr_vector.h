// A vector of pointers that owns what they point to: it deletes each element
// when it goes away. Copies are deep, so no object is ever deleted twice.
// Whoever removes an element without deleting it takes over its ownership.
#pragma once

#include <utility>
#include <vector>

template <class T> class killing_ptr_vector : public std::vector<T*>
{
public:
    killing_ptr_vector() = default;

    killing_ptr_vector(const killing_ptr_vector& other) : std::vector<T*>()
    {
        this->reserve(other.size());
        try
        {
            for (const T* p : other)
                this->push_back(p ? new T(*p) : nullptr);
        }
        catch (...)
        {
            kill_all();
            throw;
        }
    }

    killing_ptr_vector(killing_ptr_vector&& other) noexcept
        : std::vector<T*>(std::move(static_cast<std::vector<T*>&>(other)))
    {
        other.clear();
    }

    killing_ptr_vector& operator=(const killing_ptr_vector& other)
    {
        if (this != &other)
        {
            killing_ptr_vector copy(other);
            swap(copy);
        }
        return *this;
    }

    killing_ptr_vector& operator=(killing_ptr_vector&& other) noexcept
    {
        if (this != &other)
        {
            kill_all();
            std::vector<T*>::swap(other);
        }
        return *this;
    }

    ~killing_ptr_vector() { kill_all(); }

    void swap(killing_ptr_vector& other) noexcept { std::vector<T*>::swap(other); }

    // Deletes every element and empties the vector.
    void kill_all()
    {
        for (T* p : *this)
            delete p;
        this->clear();
    }
};
