// What the reviewed-folders settings list: every review mark, ordered by its stored path, with its
// detail line; and the removal of one mark.
#pragma once

#include "core/decisions/ReviewMark.h"
#include "core/decisions/ReviewMarksFile.h"

#include <QString>

#include <string>
#include <vector>

namespace bytemere {

class AppModel;

// The marks sorted by their stored path text, byte by byte (no locale rules), stably: "/" paths come
// before "~" paths.
[[nodiscard]] std::vector<ReviewMark> sortedReviewMarks(const ReviewMarksFile& file);

// "Reviewed <date> at <size>", then " — <note>" for a note that is not empty; the date is "—" for a
// mark without a review time.
[[nodiscard]] QString reviewedDetailLine(const ReviewMark& mark);

// Removes every mark stored under `storedPath` and saves.
void removeReviewMark(AppModel& app, const std::string& storedPath);

} // namespace bytemere
