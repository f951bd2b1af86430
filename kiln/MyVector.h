// Growable vectors of fixed-size records. CBaseRecordVector moves its records
// as one block of bytes, so CRecordVector takes only trivially copyable records;
// CObjectVector keeps pointers and owns the objects behind them.
#pragma once

#include <cstring>
#include <type_traits>

// Owns the block but not what its records point to. The first m_size of m_capacity slots are in
// use, and deleting records keeps the block for reuse.
class CBaseRecordVector
{
public:
    explicit CBaseRecordVector(unsigned itemSize) : m_itemSize(itemSize) {}
    virtual ~CBaseRecordVector();
    // Virtual because DeleteFrom, DeleteBack and Clear all go through it, which lets CObjectVector
    // free its objects on each of these paths.
    virtual void Delete(int index, int num = 1);

    int Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    int Capacity() const { return m_capacity; }
    void Reserve(int newCapacity);
    void DeleteFrom(int index) { Delete(index, m_size - index); }
    // Needs a vector that is not empty, since the index passed on is m_size - 1.
    void DeleteBack() { Delete(m_size - 1, 1); }
    void Clear() { DeleteFrom(0); }

protected:
    CBaseRecordVector(const CBaseRecordVector&) = delete;
    CBaseRecordVector& operator=(const CBaseRecordVector&) = delete;

    // Cuts a range to the records present: with 5 records, index 3 and num 10 give num 2. An index
    // past the end gives a negative num, which both Delete versions treat as nothing to do.
    void TestIndexAndCorrectNum(int index, int& num) const
    {
        if (index + num > m_size)
            num = m_size - index;
    }
    void ReserveOnePosition();
    void InsertOneItem(int index);

    int m_capacity = 0;
    int m_size = 0;
    void* m_items = nullptr;
    unsigned m_itemSize;

private:
    void MoveItems(int destIndex, int srcIndex);
};

template <class T>
class CRecordVector : public CBaseRecordVector
{
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as raw bytes");

public:
    CRecordVector() : CBaseRecordVector(sizeof(T)) {}
    CRecordVector(const CRecordVector& v) : CBaseRecordVector(sizeof(T)) { *this += v; }
    CRecordVector& operator=(const CRecordVector& v)
    {
        if (&v == this)
            return *this;
        Clear();
        *this += v;
        return *this;
    }
    CRecordVector& operator+=(const CRecordVector& v)
    {
        // The count is taken before anything is added, so appending a vector to itself doubles it
        // once and ends.
        int n = v.Size();
        Reserve(Size() + n);
        for (int i = 0; i < n; i++)
            Add(v[i]);
        return *this;
    }

    // Takes the item by value, so a record of this same vector stays intact when the block is
    // replaced. Returns the new item's index.
    int Add(T item)
    {
        ReserveOnePosition();
        Items()[m_size] = item;
        return m_size++;
    }
    void Insert(int index, T item)
    {
        InsertOneItem(index);
        Items()[index] = item;
    }
    const T& operator[](int index) const { return Items()[index]; }
    T& operator[](int index) { return Items()[index]; }
    const T& Front() const { return Items()[0]; }
    const T& Back() const { return Items()[m_size - 1]; }
    int Find(const T& item) const
    {
        for (int i = 0; i < m_size; i++)
            if (Items()[i] == item)
                return i;
        return -1;
    }

private:
    T* Items() const { return static_cast<T*>(m_items); }
};

template <class T>
class CObjectVector : public CRecordVector<void*>
{
public:
    CObjectVector() = default;
    // The base starts out empty instead of copying v, because copied pointers would leave two
    // vectors owning the same objects; += clones each object.
    CObjectVector(const CObjectVector& v) : CRecordVector<void*>() { *this += v; }
    CObjectVector& operator=(const CObjectVector& v)
    {
        if (&v == this)
            return *this;
        Clear();
        *this += v;
        return *this;
    }
    // Must happen here: once the base destructor runs, a virtual call reaches the base Delete,
    // which drops the pointers without freeing the objects.
    ~CObjectVector() override { Clear(); }

    CObjectVector& operator+=(const CObjectVector& v)
    {
        int n = v.Size();
        Reserve(Size() + n);
        for (int i = 0; i < n; i++)
            Add(v[i]);
        return *this;
    }

    // Stores a heap copy, so the caller keeps its own item. Later growth moves only pointers, and
    // references to stored objects stay valid until those objects are deleted.
    int Add(const T& item) { return CRecordVector<void*>::Add(new T(item)); }
    void Insert(int index, const T& item) { CRecordVector<void*>::Insert(index, new T(item)); }
    const T& operator[](int index) const
    {
        return *static_cast<T*>(CRecordVector<void*>::operator[](index));
    }
    T& operator[](int index) { return *static_cast<T*>(CRecordVector<void*>::operator[](index)); }
    const T& Front() const { return operator[](0); }
    const T& Back() const { return operator[](m_size - 1); }

    void Delete(int index, int num = 1) override
    {
        TestIndexAndCorrectNum(index, num);
        // Frees the objects first, while their pointers are still in the slots; the base Delete
        // then overwrites those slots or cuts them off.
        for (int i = 0; i < num; i++)
            delete static_cast<T*>(CRecordVector<void*>::operator[](index + i));
        CRecordVector<void*>::Delete(index, num);
    }

    // Sorts the objects with `less` (a strict weak order over const T&).
    template <class Less>
    void Sort(Less less);
};

template <class T>
template <class Less>
void CObjectVector<T>::Sort(Less less)
{
    void** items = static_cast<void**>(m_items);
    // Insertion sort keeps equal objects in their order; lists here are short,
    // and the language files' pair lists are sorted once after loading.
    for (int i = 1; i < m_size; i++)
    {
        void* x = items[i];
        int j = i - 1;
        // Only pointers move. With 2, 5, 3 and x = 3, the 5 shifts to slot 2, the loop stops at 2,
        // and 3 goes into slot 1.
        while (j >= 0 && less(*static_cast<T*>(x), *static_cast<T*>(items[j])))
        {
            items[j + 1] = items[j];
            j--;
        }
        items[j + 1] = x;
    }
}
