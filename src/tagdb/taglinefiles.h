#pragma once
// Taglines in plain files: fortune files (sayings separated by lines holding a single "%") and text
// lists (one tagline a line). Read in the encoding of signature files (UTF-8, or Windows-1252 where
// the bytes are not UTF-8); written the same way. Failures are thrown as PemlynError.
#include "core/error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pemlyn {

enum class TaglineFileKind { Jet, Fortune, TextList };

// Nothing larger is read: every tagline collection there is fits many times over.
constexpr qint64 kMaxTaglineFileBytes = 64LL * 1024 * 1024;

// A file refused for its content; `reason()` completes "The file <path> ".
class TaglineFileRefused : public PemlynError {
  public:
    TaglineFileRefused(int number, QString reason)
        : PemlynError(number, reason), reason_(std::move(reason)) {}
    const QString& reason() const { return reason_; }

  private:
    QString reason_;
};

// Where a fortune file's text is: the file itself, or for its ".dat" index the text file beside it.
QString FortuneTextFile(const QString& path);

// What the file holds: a Jet database by its header; a fortune file when it has a strfile index
// beside it or a line holding only "%"; otherwise a text list.
TaglineFileKind DetectTaglineFile(const QString& path);

// The file's text, decoded. Refuses (TaglineFileRefused) a file over kMaxTaglineFileBytes and one
// that holds binary data; 53 when it is missing, 70 when it cannot be read.
QString ReadTaglineText(const QString& path);

// The text of a file's bytes (read elsewhere, such as from standard input), refused as ReadTaglineText
// refuses a file: over kMaxTaglineFileBytes, or binary data.
QString DecodeTaglineText(const QByteArray& bytes);
// The taglines of a text whose file is not known: a fortune file when a line holds only "%",
// otherwise a text list.
QStringList SplitTaglineText(const QString& text);

// The sayings of a fortune file, each joined into one line: a line break and the blanks around it
// become a single blank. `delimiter` is the character of the separating lines.
QStringList SplitFortunes(const QString& text, QChar delimiter = u'%');
// The lines of a text list (CR LF, LF or CR), as they are; a last empty line is no tagline.
QStringList SplitTextList(const QString& text);

// The taglines of a fortune file (its strfile index, when there is one, gives the delimiter and says
// whether the text is rotated) or of a text list.
QStringList ReadFortuneFile(const QString& path);
QStringList ReadTextList(const QString& path);

// The same taglines handed to `each` one at a time, in order, while the file is read a block at a
// time: memory stays a few blocks whatever the size of the file. The same refusals as ReadTaglineText,
// made before the first tagline is handed out. `each` returns false to stop.
void ForEachTaglineInFile(const QString& path, TaglineFileKind kind,
                          const std::function<bool(const QString&)>& each);

// Writes the taglines as a text list (CR LF after each) or as a fortune file (LF line breaks, a "%"
// line after each saying, ready for strfile). A tagline's own line breaks become single blanks, as
// the import would make them. The file is replaced whole or not at all: 76 missing folder, 70 not
// writable, 61 disk full, 75 anything else.
void WriteTaglineFile(const QString& path, const QStringList& taglines, TaglineFileKind kind);
// The bytes WriteTaglineFile writes.
QByteArray TaglineFileBytes(const QStringList& taglines, TaglineFileKind kind);

// Adds the taglines to the end of a text list, made when missing, in the form WriteTaglineFile gives
// them, and syncs it to the disk. What the file held stays. Returns its size before, for
// UndoAppend. The same numbers as WriteTaglineFile; a failed append leaves the file as it was.
qint64 AppendTextList(const QString& path, const QStringList& taglines);
// Cuts the file back to the size AppendTextList gave (a file it made is removed).
void UndoAppend(const QString& path, qint64 sizeBefore);

}  // namespace pemlyn
