// Feeds the detailed report from a run: the engine's second listener. It
// reads the run environment at every call and fills the model; the report
// window only shows the model and is told when it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/env.h"
#include "core/options.h"
#include "engine/process.h"
#include "report/detailed_report.h"
#include "lang/messages.h"

namespace korv {

class DetailedReportListener final : public RunListener {
public:
    using ReasonSource = std::function<std::wstring(const TEnv&)>;

    // `settings` is read at every item: the detailed-logging switch may be
    // flipped while a run goes on. A failed item's reason is the engine's,
    // in the words of `messages` (the same text the run log shows).
    DetailedReportListener(DetailedReport& report, const TEnv& env, const TSettings& settings,
                           const TMessages& messages);
    // With another source of reasons (tests).
    DetailedReportListener(DetailedReport& report, const TEnv& env, const TSettings& settings,
                           ReasonSource reason);

    // 0: a run starts (both pages emptied); 1: an item was processed (a row
    // when it succeeded and detailed logging or simulation is on; a failure
    // line whenever it failed); anything else does nothing.
    void Log_Messages(int P_State) override;

    // For the view: after both pages were emptied at a run start (lists
    // emptied, splitters back to the normal colour), and after a row or a
    // failure line was added to a page (item count, splitter colour).
    std::function<void()> onReset;
    std::function<void(ItemKind)> onChanged;

private:
    ItemKind KindOfLoggedItem();
    void AddRow(ItemKind kind);

    DetailedReport& report_;
    const TEnv& env_;
    const TSettings& settings_;
    ReasonSource reason_;
    uint64_t filesSeen_ = 0, foldersSeen_ = 0;
};

}  // namespace korv
