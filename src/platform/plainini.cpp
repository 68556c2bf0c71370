/*
 * Reads and rewrites a settings file of the plain shape without QSettings. PlainIniValue turns a
 * text into its value bytes and plainText turns such bytes back. parse keeps a file only when
 * rebuilding it through bytes gives the same bytes, so every entry it holds round-trips. set
 * changes only keys already present and refuses any text PlainIniValue rejects, so bytes always
 * has a rendering for every stored text.
 */
#include "platform/plainini.h"

#include <QStringView>

namespace pemlyn {

namespace {

// Group and key names QSettings writes as they are; "General" it writes as "%General".
bool isPlainName(QByteArrayView name) {
    if (name.isEmpty() || name == "General") {
        return false;
    }
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_') {
            return false;
        }
    }
    return true;
}

// The text of a value as written by PlainIniValue; nothing for anything else.
std::optional<QString> plainText(QByteArrayView raw) {
    QByteArrayView body = raw;
    if (raw.startsWith('"')) {
        // A value that opens with a quote must close with one, so a lone '"' (size 1) is refused;
        // the two quotes are then dropped from the body.
        if (raw.size() < 2 || !raw.endsWith('"')) {
            return std::nullopt;
        }
        body = raw.sliced(1, raw.size() - 2);
    }
    // Without quotes or backslashes the body is already the text, and no copy is built.
    if (!body.contains('\\') && !body.contains('"')) {
        return QString::fromUtf8(body);
    }
    QByteArray utf8;
    utf8.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        char c = body[i];
        // An unescaped quote inside the body, as in a"b, is refused.
        if (c == '"') {
            return std::nullopt;
        }
        if (c == '\\') {
            if (i + 1 == body.size() || (body[i + 1] != '"' && body[i + 1] != '\\')) {
                return std::nullopt;
            }
            // Keeps the escaped character itself, so the body a\"b yields a"b.
            c = body[++i];
        }
        utf8 += c;
    }
    return QString::fromUtf8(utf8);
}

}  // namespace

std::optional<QByteArray> PlainIniValue(const QString& text) {
    if (text.startsWith(u'@') || !QStringView(text).isValidUtf16()) {
        return std::nullopt;
    }
    const QByteArray utf8 = text.toUtf8();
    bool quoted = utf8.startsWith(' ') || utf8.endsWith(' ');
    qsizetype escapes = 0;
    for (const char c : utf8) {
        // The cast keeps the bytes of multibyte UTF-8 (0x80 and up) from reading as negative and
        // being refused.
        if (static_cast<unsigned char>(c) < 0x20) {
            return std::nullopt;  // QSettings writes these as escapes
        }
        // For example, a;b becomes "a;b", while say "hi" stays unquoted as say \"hi\" with two
        // escapes.
        quoted = quoted || c == ';' || c == ',' || c == '=';
        escapes += (c == '"' || c == '\\') ? 1 : 0;
    }
    if (!quoted && escapes == 0) {
        return utf8;
    }
    QByteArray out;
    // Each escape adds one backslash and quoting adds two quotes.
    out.reserve(utf8.size() + escapes + 2);
    if (quoted) {
        out += '"';
    }
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    if (quoted) {
        out += '"';
    }
    return out;
}

std::optional<PlainIni> PlainIni::parse(const QByteArray& bytes) {
    // With the final newline required, indexOf below always finds one, and empty input gives an
    // empty file.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        return std::nullopt;
    }
    PlainIni ini;
    QByteArrayView group;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty()) {
            continue;  // where the empty lines are, the comparison below says
        }
        if (line.startsWith('[')) {
            // A '[' line without a closing ']' yields an empty name, which isPlainName refuses.
            group = line.endsWith(']') ? line.sliced(1, line.size() - 2) : QByteArrayView();
            if (!isPlainName(group)) {
                return std::nullopt;
            }
            // A group without keys leaves no entry, so repeating it passes here; the byte
            // comparison at the end refuses it, since bytes writes no such group.
            for (const Entry& e : ini.entries_) {
                if (e.group == group) {
                    return std::nullopt;  // a group given twice
                }
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // A line without '=' gets an empty key and is refused, as is any key before the first
        // group.
        const QByteArrayView key = equals < 0 ? QByteArrayView() : line.first(equals);
        if (group.isEmpty() || !isPlainName(key)) {
            return std::nullopt;
        }
        // The value is everything after the first '='. Thus k=a=b reads as a=b, but PlainIniValue
        // quotes it, so the final comparison refuses the file.
        std::optional<QString> text = plainText(line.sliced(equals + 1));
        if (!text) {
            return std::nullopt;
        }
        for (const Entry& e : ini.entries_) {
            if (e.group == group && e.key == key) {
                return std::nullopt;
            }
        }
        ini.entries_.push_back({group.toByteArray(), key.toByteArray(), std::move(*text)});
    }
    // Only a file this writer gives back byte for byte is read here: spaces, quotes or escapes
    // written otherwise, a group without keys, another layout all go to QSettings.
    if (ini.bytes() != bytes) {
        return std::nullopt;
    }
    return ini;
}

qsizetype PlainIni::find(const QString& group, const QString& key) const {
    // Names of the plain shape are ASCII.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (QLatin1StringView(entries_[i].group) == group && QLatin1StringView(entries_[i].key) == key) {
            return qsizetype(i);
        }
    }
    return -1;
}

std::optional<QString> PlainIni::value(const QString& group, const QString& key) const {
    const qsizetype i = find(group, key);
    return i < 0 ? std::nullopt : std::optional<QString>(entries_[size_t(i)].text);
}

bool PlainIni::set(const QString& group, const QString& key, const QString& text) {
    const qsizetype i = find(group, key);
    // On refusal the stored text is left unchanged.
    if (i < 0 || !PlainIniValue(text)) {
        return false;
    }
    entries_[size_t(i)].text = text;
    return true;
}

QByteArray PlainIni::bytes() const {
    QByteArray out;
    out.reserve(1024);
    const QByteArray* group = nullptr;
    for (const Entry& e : entries_) {
        // One group's entries are adjacent because parse stores them in file order and refuses a
        // repeated group. Hence [A] k=1 then [B] comes out as "[A]\nk=1\n\n[B]\n…".
        if (!group || *group != e.group) {
            if (group) {
                out += '\n';
            }
            out.append('[').append(e.group).append("]\n");
            group = &e.group;
        }
        // Texts that are not plain never get in: parse and set refuse them.
        out.append(e.key).append('=').append(PlainIniValue(e.text).value_or(QByteArray())).append('\n');
    }
    return out;
}

}  // namespace pemlyn
