#pragma once
// The findings of one file, kept up to findingLimit and counted beyond; a message is put
// into words only when it is kept.

#include "checker.h"

#include <concepts>

namespace orvista {

class FindingList {
public:
    explicit FindingList(CheckReport& report) : report_(report) {}

    // `offset` of the byte the finding points at, or -1 for the whole file.
    template <std::invocable Words> void add(qint64 offset, Words&& words) {
        if (report_.findings.size() >= findingLimit) {
            ++report_.findingsLeftOut;
            return;
        }
        Finding f;
        f.offset = offset;
        f.message = words();
        report_.findings.append(std::move(f));
    }
    void add(qint64 offset, const QString& message) {
        add(offset, [&] { return message; });
    }

private:
    CheckReport& report_;
};

} // namespace orvista
