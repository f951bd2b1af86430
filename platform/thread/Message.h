// Numbered messages that carry their own type.
//
// A message is a struct that names its number, for example
//
//     struct AddEntryMsg
//     {
//         static constexpr unsigned kId = 1031;
//         std::wstring text;
//     };
//
// and travels through interfaces that take any message (a window's message
// table, a shell's SendMainMessage) as a MessageRef (sent: the sender owns it
// and waits, so the receiver may write answers into it) or as an
// OwnedMessage (posted: the queue owns it and frees it whether it is handled
// or dropped). A receiver gets the struct back only as the type it was made
// from; asked for any other type it gets null. No number or pointer is
// converted by hand, so a wrong type or a payload nobody frees cannot compile.
//
// Thread rules: a MessageRef is used while its message lives, on one thread
// at a time; an OwnedMessage may be handed from thread to thread.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace plat
{

template <class T>
concept NumberedMessage = std::is_class_v<T> && requires {
    { T::kId } -> std::convertible_to<unsigned>;
};

class OwnedMessage;

class MessageRef
{
public:
    template <class T>
        requires NumberedMessage<T>
    MessageRef(T& msg) : m_id(T::kId), m_type(&typeid(T)), m_msg(&msg)
    {
    }
    // A temporary lives to the end of the call it is sent with.
    template <class T>
        requires NumberedMessage<T> && (!std::is_lvalue_reference_v<T>)
    MessageRef(T&& msg) : MessageRef(static_cast<T&>(msg))
    {
    }
    inline MessageRef(const OwnedMessage& msg);

    unsigned Id() const { return m_id; }
    // The message, when it is a T; otherwise null.
    template <class T> T* As() const
    {
        return *m_type == typeid(T) ? static_cast<T*>(m_msg) : nullptr;
    }

private:
    unsigned m_id;
    const std::type_info* m_type;
    void* m_msg;
};

class OwnedMessage
{
public:
    OwnedMessage() = default;
    template <class T>
        requires NumberedMessage<std::remove_cvref_t<T>>
    OwnedMessage(T&& msg)
        : m_id(std::remove_cvref_t<T>::kId), m_type(&typeid(std::remove_cvref_t<T>)),
          m_msg(std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(msg)))
    {
    }

    explicit operator bool() const { return m_msg != nullptr; }
    unsigned Id() const { return m_id; }
    template <class T> T* As() const
    {
        return m_msg && *m_type == typeid(T) ? static_cast<T*>(m_msg.get()) : nullptr;
    }

private:
    friend class MessageRef;
    unsigned m_id = 0;
    const std::type_info* m_type = &typeid(void);
    // Shared only so that a queued call holding it can be copied; the
    // message is never read by two receivers.
    std::shared_ptr<void> m_msg;
};

inline MessageRef::MessageRef(const OwnedMessage& msg)
    : m_id(msg.m_id), m_type(msg.m_type), m_msg(msg.m_msg.get())
{
}

} // namespace plat
