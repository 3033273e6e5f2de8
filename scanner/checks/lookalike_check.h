#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/checks/lookalike_index.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"

// "Dominio Sosia": a host name built to pass for a protected domain. After
// the brand check, in the domain section of a scan.
namespace tavrion::scanner {

struct Lookalike {
    std::string imitated;  // the protected domain; empty for a refused label
    std::string kind;      // how: "omografo: caratteri cirillici", "lettera omessa"...
};

// What the host imitates: at most one protected domain per brand, in the
// order homograph, typo, embedded domain, brand and action word; or, when it
// imitates none, the first label the spoof checker refuses. Nothing for a
// protected domain, its sub-domains and its brand's own domains, and nothing
// for the brands in `skipped_brands` (main domains), which already raised
// "Typosquatting Sospetto".
std::vector<Lookalike> find_lookalikes(std::string_view ascii_host, const LookalikeIndex& index,
                                       const std::vector<std::string>& skipped_brands = {});

// One "Dominio Sosia" Finding worth `penalty` per look-alike found, with its
// log line.
void check_lookalike(std::string_view ascii_host, const LookalikeIndex& index, Points penalty,
                     const std::vector<std::string>& skipped_brands, ScanTally& tally,
                     const LogSink& log);

}  // namespace tavrion::scanner
