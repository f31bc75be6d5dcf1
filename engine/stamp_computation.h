// The new created, modified, accessed and photo values of one item, from the
// options of the File or Folder page and the item's current values.
#pragma once

#include <optional>

#include "core/options.h"
#include "engine/photo_date_writer.h"
#include "engine/date_stamps.h"
#include "sys/random.h"

namespace korv {

// One row of the page: the picked value with its date and time check boxes,
// the date-source code and the mode switch (true: the code decides).
struct StampRow {
    bool date = true, time = true;
    TDateTime value = 0;
    int list = 0;
    bool toggle = false;
};

// The options of one page that the computation reads, with the limit and
// random bounds already joined from their date and time fields.
struct StampOptions {
    bool folder = false;  // folder pages read the folder code table and have no photo row
    bool dateTime = false;
    StampRow created, modified, accessed, photo;
    DateMask mask;
    DateOffset offset;
    bool limit = false, limitMinForce = false, limitMaxForce = false;
    TDateTime limitLow = 0, limitHigh = 0;
    TDateTime randomLow = 0, randomHigh = 0;
};
StampOptions StampOptionsOf(const TFI& options);
StampOptions StampOptionsOf(const TFO& options);

struct StampValues {
    TDateTime created = 0, modified = 0, accessed = 0, photo = 0;
};

// Picked values first, then date-source codes (which always read the current
// values), then random stamps. `photoKnown` is true for a photo whose date
// was read and accepted: only such a photo gets a new photo value or serves
// as a source. Without `dateTime` the values stay as they are. Nothing when a
// value cannot be built (an offset beyond the calendar, ...).
std::optional<StampValues> ComputeStamps(const StampOptions& options, const StampValues& current,
                                         bool photoKnown, Random& random);

// How the photo's date tags get their new values. With the photo row on
// "Add/Subtract offset values" each tag moves by the offset from its own
// value (the limit applied per tag), so distinct dates stay distinct and
// keep their own sub-seconds; every other source gives all tags `newPhoto`,
// the value ComputeStamps gave the photo stamp.
PhotoDateMapping PhotoDatesOf(const StampOptions& options, TDateTime newPhoto);

}  // namespace korv
