#pragma once
// Telling how far a long load has come, so that a window or a terminal can show it.

#include <functional>

namespace lexitile {

// A load is shown only once it has run this long: a quicker one would only flash by.
constexpr int ProgressDelayMs = 500;

// Called with the fraction of the work done, from 0 to 1, now and then while it runs:
// often enough to keep a bar moving, rarely enough to cost nothing.
using ProgressReport = std::function<void(double done)>;

// One step of a longer job: the step's own fractions are told as the stretch [from, to]
// of the whole.
class ProgressStretch {
public:
    ProgressStretch() = default;
    ProgressStretch(const ProgressReport* report, double from, double to)
        : m_report(report && *report ? report : nullptr), m_from(from), m_to(to) {}

    void tell(double stepDone) const {
        if (m_report)
            (*m_report)(m_from + (m_to - m_from) * stepDone);
    }
    // The part [stepFrom, stepTo] of this step, as a stretch of the whole.
    ProgressStretch part(double stepFrom, double stepTo) const {
        ProgressStretch inner(*this);
        inner.m_from = m_from + (m_to - m_from) * stepFrom;
        inner.m_to = m_from + (m_to - m_from) * stepTo;
        return inner;
    }

private:
    const ProgressReport* m_report = nullptr;
    double m_from = 0.0;
    double m_to = 1.0;
};

} // namespace lexitile
