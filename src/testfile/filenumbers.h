#pragma once
// The numbers the program's sequential files are opened under. Each use has its own fixed
// number, so two uses that overlap in time (a pick counted while a test is open) never meet.
// "tempa" is written under the lowest free number instead, whatever else is open then.

namespace orvista::FileNumber {

// The test being taken: opened by the chooser's confirmation, read by every press, closed by
// the next test, by the next confirmation or at the end of the program.
inline constexpr int test = 1;
// A picked test file while the chooser counts its records.
inline constexpr int counting = 75;
// "tempa" while a press reads the question count back.
inline constexpr int questionCountRead = 44;
// A result file while it is saved, and while it is looked up by the person's name.
inline constexpr int resultSave = 8;
inline constexpr int resultLookup = 9;

} // namespace orvista::FileNumber
