#pragma once
// A result file: the result text that the results window saves under the tested person's
// name, and that the lookup window reads back by that name.

#include "platform/files/sharedfolder.h"

#include <QString>
#include <optional>

namespace orvista {

class SequentialFiles;

namespace ResultFile {

enum class SaveOutcome {
    Saved,
    NameTaken, // placed only if free, and another file took the name meanwhile
    Failed
};

// Writes the text with its line breaks as CR LF and one CR LF after it, in Windows-1251, or
// in UTF-8 when the code page cannot hold the text. Replacing puts it over whatever has
// the name at that moment; otherwise the name is claimed in the step that writes the file.
// The reason when the file was not written; an existing file of that name is then left as
// it was.
SaveOutcome save(SequentialFiles& files, const QString& name, const QString& text, Placing placing,
                 QString& error);

// Why a result is never saved under the name, or empty when it may be. A name of blanks
// only names nobody. A test file (.tst, in any case), the question-count file and the
// journal of saved results are never replaced by a result, whichever way the name leads to
// them: a path, a link. Nor is a link followed that another user may have planted.
QString refusalOf(const QString& name);

// Whether saving under the name replaces a file that is there (also through a link). A
// link that leads out of the name's folder gives where it leads, for the question.
bool replacesFile(const QString& name, QString* linkTarget = nullptr);

// The saved text less its final line end, line breaks as '\n'; an empty result (a file of
// one line end) is the empty text. Nothing when the name is not a readable regular file, or
// the file holds nothing at all, or is no text (binary, or longer than a text box holds).
std::optional<QString> lookUp(SequentialFiles& files, const QString& name);

} // namespace ResultFile

} // namespace orvista
