#pragma once

#include <functional>
#include <utility>

// The parts' modified() reach the state persistence through this: one save for each change,
// and one for all the changes of an operation that spans parts (an answer changes the day and
// the history), which holds a batch open while it runs so that no half of it is written.
class SaveGate
{
public:
    explicit SaveGate(std::function<void()> save) : m_save(std::move(save)) {}
    SaveGate(const SaveGate &) = delete;
    SaveGate &operator=(const SaveGate &) = delete;

    class [[nodiscard]] Batch
    {
    public:
        explicit Batch(SaveGate *gate) : m_gate(gate) { ++m_gate->m_depth; }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        ~Batch()
        {
            if (--m_gate->m_depth == 0 && std::exchange(m_gate->m_pending, false))
                m_gate->m_save();
        }

    private:
        SaveGate *m_gate;
    };
    // Until it goes, changes are gathered; its end saves them once.
    Batch batch() { return Batch(this); }

    // A part's modified(): saved now, or at the end of the batch that is open.
    void modified()
    {
        if (m_depth > 0)
            m_pending = true;
        else
            m_save();
    }

private:
    std::function<void()> m_save;
    int m_depth = 0;
    bool m_pending = false;
};
