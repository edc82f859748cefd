#pragma once
// Moving the keyboard focus is what makes a screen reader speak: it presents an object when
// the focus comes to it, and says nothing when the focus stays where it was while the
// object's caption or text changes under it. Here a control is given the focus so that it is
// presented in either case.

class QAbstractItemView;
class QWidget;

namespace orvista {

// Gives the control the keyboard focus, and a screen reader presents it as it is now, also
// where it had the focus already: the control gets a new accessible object, which takes the
// focus in the reader's eyes. Without a screen reader this is a plain setFocus().
void focusAndAnnounce(QWidget& control);

// While the list or tree has the focus: a screen reader presents its current entry anew, as
// it is now (its text, its description). Qt reports an entry's focus before the focus of
// the view that takes it, so a reader names only the view; and it reports nothing when the
// entry under the focus changes without moving.
void announceCurrentItem(QAbstractItemView& view);

} // namespace orvista
