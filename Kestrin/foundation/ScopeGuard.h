#pragma once

#include <utility>

// Runs a step when the scope ends, however it ends: a thrown error cannot skip it.
template <typename Step> class ScopeGuard
{
public:
    explicit ScopeGuard(Step step) : m_step(std::move(step)) {}
    ~ScopeGuard()
    {
        if (m_active)
            m_step();
    }
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

    // Runs the step now instead of at the end of the scope.
    void runNow()
    {
        if (m_active) {
            m_active = false;
            m_step();
        }
    }

private:
    Step m_step;
    bool m_active = true;
};
