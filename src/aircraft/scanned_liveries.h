#pragma once
// output\LiveriesScanned.xml: the liveries the scan found, the only thing
// that survives a scan. The scan collects its finds in scannedLiveries and
// writes them; every start-up reads them back to build the livery tables.
//
//   <?xml version="1.0"?>
//   <meta> ... </meta>
//   <liveries>
//       <liv airl="KLM" type="B738" title="Boeing 737-800 KLM" atcid="PH-BXA" />
//       <liv airl="MPH" type="B744" cargo="true" title="Boeing 747-400F Martinair" />
//   </liveries>
//
// The file has two top-level elements and no single root.
#include <vector>

#include "aircraft/livery_data.h"

namespace vorn {

// The scan's finds, and the liveries read back from the file until the tables
// are built; worker thread only.
extern std::vector<LiveryData> scannedLiveries;

// Writes scannedLiveries (already in the livery order) to LiveriesScanned.xml
// through a temporary file and logs "{} liveries in {}". An empty list writes
// nothing and logs nothing. A failed save throws UserErrorException 54 with
// the reason; the previous file, if any, is left as it was.
void gf_writeScannedLiveries();

// Reads LiveriesScanned.xml into scannedLiveries, in the livery order, and
// takes the meta block's author, date and version. Throws UserErrorException:
// 51 the file cannot be loaded, 52 it has no <liveries>, 999 a <liv> lacks
// airl, type or title, 533 no livery at all.
void gf_readScannedLiveries();

}  // namespace vorn
