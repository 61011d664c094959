// DumpDocument: the canonical text dump of a document model for golden tests and bug reports.
#pragma once

#include <string>

namespace lumvex {

class TQzRTFDataCollection;

// The model as UTF-8 text, one item per line (format in docs/dump-format.md). Equal
// documents give equal bytes: no pointers, no process-wide counters, no hash order;
// property codes and tab stops are sorted, attribute words are resolved to their values.
// Reads only: the default numbering is not created by dumping.
std::string DumpDocument(const TQzRTFDataCollection& doc);

}  // namespace lumvex
