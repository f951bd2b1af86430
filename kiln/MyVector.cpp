/*
 * Manages the byte block behind the vectors, growing it and opening or closing gaps by moving the
 * records after an index. Offsets are record counts times m_itemSize, and no constructor or
 * destructor of a record runs here.
 */
#include "kiln/MyVector.h"

CBaseRecordVector::~CBaseRecordVector()
{
    delete[] static_cast<unsigned char*>(m_items);
}

void CBaseRecordVector::Delete(int index, int num)
{
    TestIndexAndCorrectNum(index, num);
    if (num > 0)
    {
        // The tail moves while m_size still holds the old count, because MoveItems derives its
        // length from it.
        MoveItems(index, index + num);
        m_size -= num;
    }
}

void CBaseRecordVector::Reserve(int newCapacity)
{
    if (newCapacity <= m_capacity)
        return;
    auto* block = new unsigned char[static_cast<size_t>(newCapacity) * m_itemSize];
    if (m_items)
    {
        std::memmove(block, m_items, static_cast<size_t>(m_capacity) * m_itemSize);
        delete[] static_cast<unsigned char*>(m_items);
    }
    m_items = block;
    m_capacity = newCapacity;
}

void CBaseRecordVector::ReserveOnePosition()
{
    if (m_size != m_capacity)
        return;
    // Capacity runs 0, 4, 8, 12, 20, then by 8 up to 68, then by half, so 68 becomes 102.
    int delta = m_capacity > 64 ? m_capacity / 2 : (m_capacity > 8 ? 8 : 4);
    Reserve(m_capacity + delta);
}

void CBaseRecordVector::InsertOneItem(int index)
{
    ReserveOnePosition();
    MoveItems(index + 1, index);
    m_size++;
}

void CBaseRecordVector::MoveItems(int destIndex, int srcIndex)
{
    auto* items = static_cast<unsigned char*>(m_items);
    if (!items)
        return;
    std::memmove(items + static_cast<size_t>(destIndex) * m_itemSize,
                 items + static_cast<size_t>(srcIndex) * m_itemSize,
                 static_cast<size_t>(m_size - srcIndex) * m_itemSize);
}
