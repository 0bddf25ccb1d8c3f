#pragma once
// The gate activity of activity.json: scans recorded at the events' gates,
// written by hand or generated (format in README.md).
#include "fixtures.h"

// Expands one generator object of activity.json.
std::vector<ojson> generate_activity(const ojson &spec, const Fixtures &fixtures, long long firstId);

// Reads activity.json of the folder into fixtures.activity, most recent scan
// first (by date_scan; equal dates keep the file's order).
void load_activity(const std::string &dataDir, Fixtures &fixtures);
