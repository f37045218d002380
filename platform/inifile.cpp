#include "platform/inifile.h"

#include <QStringDecoder>
#include <QStringList>

#include <vector>

namespace quillfen::ini {

namespace {

// One logical line of the file: a section header, a key line (a "key=value"
// line, which a quoted value or a backslash may carry over several physical
// lines), or anything else. Comments and blank lines make no line here.
struct Line {
    qsizetype start = 0;
    // Where the value ends: the line end, or a ';' that begins a comment.
    qsizetype end = 0;
    // The first '=' of a key line, or -1.
    qsizetype equals = -1;
    // Past the end of the physical line that holds end, its line end included.
    qsizetype next = 0;
    bool section = false;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

qsizetype pastLineEnd(const QByteArray &data, qsizetype i)
{
    const qsizetype n = data.size();
    while (i < n && data[i] != '\n' && data[i] != '\r')
        ++i;
    if (i < n) {
        const char first = data[i++];
        if (i < n && (data[i] == '\n' || data[i] == '\r') && data[i] != first)
            ++i;
    }
    return i;
}

// The lines as QSettings finds them: a ';' at the start of a line begins a
// comment line, one later in the line (outside quotes) ends the value there.
std::vector<Line> lines(const QByteArray &data)
{
    std::vector<Line> found;
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isSpace(data[i]))
            ++i;
        if (i >= n)
            break;
        if (data[i] == ';') {
            i = pastLineEnd(data, i);
            continue;
        }
        Line line;
        line.start = i;
        line.section = data[i] == '[';
        bool inQuotes = false;
        while (i < n) {
            const char c = data[i++];
            if (c == '=') {
                if (line.equals < 0)
                    line.equals = i - 1;
            } else if (c == '\n' || c == '\r') {
                if (!inQuotes) {
                    --i;
                    break;
                }
            } else if (c == '\\') {
                if (i < n) {
                    const char escapedChar = data[i++];
                    if (i < n) {
                        const char after = data[i];
                        if ((escapedChar == '\n' && after == '\r') || (escapedChar == '\r' && after == '\n'))
                            ++i;
                    }
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';' && !inQuotes) {
                --i;
                break;
            }
        }
        line.end = i;
        i = pastLineEnd(data, i);
        line.next = i;
        found.push_back(line);
    }
    return found;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// The section a header names: the text between '[' and ']'.
QString sectionName(const QByteArray &data, const Line &line)
{
    const QByteArrayView text = QByteArrayView(data).sliced(line.start, line.end - line.start);
    qsizetype close = text.indexOf(']');
    if (close < 0)
        close = text.size();
    return QString::fromUtf8(trimmed(text.sliced(1, close - 1)));
}

QString keyName(const QByteArray &data, const Line &line)
{
    return QString::fromUtf8(trimmed(QByteArrayView(data).sliced(line.start, line.equals - line.start)));
}

QByteArrayView rawValue(const QByteArray &data, const Line &line)
{
    return QByteArrayView(data).sliced(line.equals + 1, line.end - line.equals - 1);
}

// Where the section's lines are: for each line, whether it is a key line of
// the section, and the last header of the section.
struct Found {
    const Line *lastKey = nullptr;
    const Line *lastLineOfSection = nullptr;
};

Found find(const std::vector<Line> &all, const QByteArray &data, const QString &section, const QString &key)
{
    Found found;
    bool inSection = false;
    for (const Line &line : all) {
        if (line.section) {
            inSection = sectionName(data, line) == section;
            if (inSection)
                found.lastLineOfSection = &line;
            continue;
        }
        if (!inSection)
            continue;
        found.lastLineOfSection = &line;
        if (line.equals >= 0 && keyName(data, line) == key)
            found.lastKey = &line;
    }
    return found;
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int fromHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int fromOct(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

void chopTrailingSpaces(QString &text, qsizetype limit)
{
    qsizetype n = text.size() - 1;
    while (n >= limit && (text.at(n) == u' ' || text.at(n) == u'\t'))
        text.truncate(n--);
}

// A value's text, or its items when unquoted commas make it a list: the
// unescaping of QSettings' INI format.
// One piece: a state machine over quotes, escapes and commas, step for step
// as QSettings reads them; any part would need all of its state.
bool unescapeList(QByteArrayView raw, QString &text, QStringList &items)
{
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                    {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = raw.size();
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    qsizetype chopLimit = 0;
    bool skipSpaces = true;
    // A backslash or "\x" at the very end keeps the spaces before it.
    bool cutShort = false;
    for (;;) {
        if (skipSpaces) {
            while (i < n && (raw[i] == ' ' || raw[i] == '\t'))
                ++i;
            skipSpaces = false;
        }
        chopLimit = text.size();
        bool restart = false;
        while (i < n && !restart) {
            const char c = raw[i];
            if (c == '\\') {
                ++i;
                if (i >= n) {
                    cutShort = true;
                    break;
                }
                const char e = raw[i++];
                bool known = false;
                for (const auto &code : codes) {
                    if (e == code[0]) {
                        text += QLatin1Char(code[1]);
                        known = true;
                        break;
                    }
                }
                if (known) {
                    chopLimit = text.size();
                    continue;
                }
                if (e == 'x') {
                    if (i >= n) {
                        cutShort = true;
                        break;
                    }
                    if (isHexDigit(char16_t(uchar(raw[i])))) {
                        char16_t value = 0;
                        while (i < n && fromHex(raw[i]) >= 0)
                            value = char16_t((value << 4) + fromHex(raw[i++]));
                        text += QChar(value);
                    }
                } else if (fromOct(e) >= 0) {
                    char16_t value = char16_t(fromOct(e));
                    while (i < n && fromOct(raw[i]) >= 0)
                        value = char16_t((value << 3) + fromOct(raw[i++]));
                    text += QChar(value);
                } else if (e == '\n' || e == '\r') {
                    if (i < n && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e)
                        ++i;
                }
                chopLimit = text.size();
            } else if (c == '"') {
                ++i;
                quoted = true;
                inQuotes = !inQuotes;
                if (!inQuotes) {
                    skipSpaces = true;
                    restart = true;
                }
            } else if (c == ',' && !inQuotes) {
                if (!quoted)
                    chopTrailingSpaces(text, chopLimit);
                isList = true;
                items.append(text);
                text.clear();
                quoted = false;
                ++i;
                skipSpaces = true;
                restart = true;
            } else {
                qsizetype j = i + 1;
                while (j < n && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
                    ++j;
                text += fromUtf8(raw.sliced(i, j - i));
                i = j;
            }
        }
        if (restart)
            continue;
        break;
    }
    if (!quoted && !cutShort)
        chopTrailingSpaces(text, chopLimit);
    if (isList)
        items.append(text);
    return isList;
}

// What QSettings makes of a text it read: its markers for other types.
// Those this program reads as text give their text; the rest give none.
QString fromStored(const QString &text, bool *other = nullptr)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromUtf8(QStringView(text).sliced(11).chopped(1).toLatin1());
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        for (const char *marker : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (text.startsWith(QLatin1String(marker))) {
                if (other)
                    *other = true;
                return QString();
            }
        }
        if (text == QLatin1String("@Invalid()"))
            return QString();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

} // namespace

QString unescaped(QByteArrayView raw)
{
    QString text;
    QStringList items;
    if (!unescapeList(raw, text, items))
        return fromStored(text);
    // An item that stands for another type makes the whole a list of
    // values, which reads as no text.
    for (QString &item : items) {
        if (item.startsWith(u'@')) {
            if (item.size() < 2 || item.at(1) != u'@')
                return QString();
            item.remove(0, 1);
        }
    }
    return items.join(QLatin1Char(','));
}

// Long only for its switch over the escapes, a table read top to bottom.
QByteArray escaped(const QString &value)
{
    // A text that begins with '@' would read as a marker: QSettings doubles it.
    const QString text = value.startsWith(u'@') ? QStringLiteral("@") + value : value;
    QByteArray result;
    result.reserve(text.size() * 3 / 2 + 2);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(c)) {
            result += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case u'\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            result += "\\a";
            break;
        case u'\b':
            result += "\\b";
            break;
        case u'\f':
            result += "\\f";
            break;
        case u'\n':
            result += "\\n";
            break;
        case u'\r':
            result += "\\r";
            break;
        case u'\t':
            result += "\\t";
            break;
        case u'\v':
            result += "\\v";
            break;
        case u'"':
        case u'\\':
            result += '\\';
            result += char(c);
            break;
        default:
            if (c <= 0x1F) {
                result += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else if (c < 0x80) {
                result += char(c);
            } else {
                // A run of other characters at once, so that surrogate pairs
                // stay whole.
                qsizetype j = i + 1;
                while (j < text.size() && text.at(j).unicode() >= 0x80)
                    ++j;
                result += QStringView(text).sliced(i, j - i).toUtf8();
                i = j - 1;
            }
        }
    }
    if (needsQuotes || (!result.isEmpty() && (result.front() == ' ' || result.back() == ' '))) {
        result.prepend('"');
        result.append('"');
    }
    return result;
}

std::optional<QString> value(const QByteArray &file, const QString &section, const QString &key)
{
    const std::vector<Line> all = lines(file);
    const Found found = find(all, file, section, key);
    if (!found.lastKey)
        return std::nullopt;
    return unescaped(rawValue(file, *found.lastKey));
}

QByteArray withValue(const QByteArray &file, const QString &section, const QString &key, const QString &value)
{
    const std::vector<Line> all = lines(file);
    const Found found = find(all, file, section, key);
    const QByteArray keyLine = key.toUtf8() + '=' + escaped(value);
    QByteArray result = file;
    if (found.lastKey) {
        result.replace(found.lastKey->start, found.lastKey->end - found.lastKey->start, keyLine);
        return result;
    }
    // New lines end as the file's lines do.
    const QByteArray lineEnd = file.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    if (found.lastLineOfSection) {
        const qsizetype at = found.lastLineOfSection->next;
        const bool ended = at > found.lastLineOfSection->end;
        result.insert(at, (ended ? QByteArray() : lineEnd) + keyLine + (ended ? lineEnd : QByteArray()));
        return result;
    }
    if (!result.isEmpty()) {
        if (!result.endsWith('\n') && !result.endsWith('\r'))
            result += lineEnd;
        // A blank line between sections, as QSettings writes them.
        if (!result.endsWith(lineEnd + lineEnd) && result != lineEnd)
            result += lineEnd;
    }
    result += '[' + section.toUtf8() + ']' + lineEnd + keyLine + lineEnd;
    return result;
}

} // namespace quillfen::ini
