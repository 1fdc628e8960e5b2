#pragma once
// Diagnostic texts of the mediation records, for the adapter's log lines.

#include <string>
#include <string_view>

#include "src/standins/mediation/MediationRecords.h"

class LogUtils {
  public:
    LogUtils() = delete;

    // "<label>: <record fields>".
    [[nodiscard]] static std::string EcpmText(std::string_view label,
                                              const Standins::Mediation::MediationAdEcpmInfo& info);
    [[nodiscard]] static std::string LoadInfoText(
        const Standins::Mediation::MediationAdLoadInfo& info);
    // The short form, after a blank: " sdkName=<name> slotId=<id> ecpm=<text>".
    [[nodiscard]] static std::string EcpmSummary(
        const Standins::Mediation::MediationAdEcpmInfo& info);
    // Writes `text` as an info line after the adapter's tag.
    static void Info(std::string_view text);
};
