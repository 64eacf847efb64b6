#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// A value that goes to the state file. It is read freely and changed only through set() or
// edit(), which tell its owner after the change, so a part that keeps what it saves in these
// cannot change it without the save that follows: no call to remember.
template <class T>
class Persisted
{
public:
    explicit Persisted(std::function<void()> modified, T value = T())
        : m_value(std::move(value))
        , m_modified(std::move(modified))
    {
    }
    Persisted(const Persisted &) = delete;
    Persisted &operator=(const Persisted &) = delete;

    const T &get() const { return m_value; }
    const T &operator*() const { return m_value; }
    const T *operator->() const { return &m_value; }

    // Whether it changed; only a change is told.
    bool set(T value)
    {
        if (value == m_value)
            return false;
        m_value = std::move(value);
        m_modified();
        return true;
    }
    // Changes it in place and tells; edit returns whether it changed anything (void: it did).
    template <class Edit>
    bool edit(Edit &&edit)
    {
        if constexpr (std::is_void_v<decltype(edit(m_value))>) {
            edit(m_value);
        } else if (!edit(m_value)) {
            return false;
        }
        m_modified();
        return true;
    }
    // The value the state file already holds (what a start read): nothing to save.
    void restore(T value) { m_value = std::move(value); }

private:
    T m_value;
    std::function<void()> m_modified;
};
