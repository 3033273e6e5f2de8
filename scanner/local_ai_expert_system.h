#pragma once

#include <string>

#include "scanner/finding.h"

namespace tavrion::scanner {

// The rule-based writer of the verdict report at the end of a full scan: a
// pure function of its five inputs.
class LocalAIExpertSystem {
  public:
    LocalAIExpertSystem(Points score, Findings findings, std::string domain, bool is_in_osint,
                        bool is_in_piracy);

    std::string generate_report() const;

  private:
    Points score_;
    Findings findings_;
    std::string domain_;
    bool is_in_osint_;
    bool is_in_piracy_;
};

}  // namespace tavrion::scanner
