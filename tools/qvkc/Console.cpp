/*
 * Sends the program's output and reads its input either through the real standard streams or,
 * while a ConsoleCapture exists, through that object's buffers. One file-scope pointer holds the
 * current capture. The constructor sets it and the destructor clears it, so every write and read
 * between the two goes to the capture.
 */
#include "Console.h"

#include <QStringList>
#include <cstdio>
#include <stdexcept>

namespace qv::kc {

namespace {

ConsoleCapture* g_capture = nullptr;

void writeTo(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

ConsoleCapture::ConsoleCapture(QByteArray input) : m_input(std::move(input))
{
    // A second capture throws instead of replacing the first. Otherwise the first one's destructor
    // would clear the pointer while the second was still alive.
    if (g_capture)
        throw std::logic_error("qvkc: the console is already captured");
    g_capture = this;
}

ConsoleCapture::~ConsoleCapture()
{
    g_capture = nullptr;
}

void writeOut(const QString& text)
{
    if (g_capture)
        g_capture->m_out += text.toUtf8();
    else
        writeTo(stdout, text);
}

void writeErr(const QString& text)
{
    if (g_capture)
        g_capture->m_err += text.toUtf8();
    else
        writeTo(stderr, text);
}

std::optional<QByteArray> readInputLine()
{
    if (g_capture) {
        ConsoleCapture& c = *g_capture;
        if (c.m_read >= c.m_input.size())
            return std::nullopt;
        // Worked case with input "a\nb". The first call finds end 1 and next 2, returning "a". The
        // second call finds no newline, so next and end both become 3, returning "b". The third
        // call sees m_read 3 >= size 3 and returns nullopt. A trailing "\n" therefore yields no
        // extra empty line.
        qsizetype end = c.m_input.indexOf('\n', c.m_read);
        const qsizetype next = end < 0 ? c.m_input.size() : end + 1;
        if (end < 0)
            end = c.m_input.size();
        QByteArray line = c.m_input.mid(c.m_read, end - c.m_read);
        c.m_read = next;
        return line;
    }
    QByteArray line;
    int c;
    bool any = false;
    // `any` separates an input that ended straight away (nullopt) from an empty line. A last line
    // with no newline is still returned.
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            return line;
        line.append(char(c));
    }
    if (!any)
        return std::nullopt;
    return line;
}

QString oneLine(const QString& text)
{
    QStringList parts;
    for (const QString& line : text.split('\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(' ');
}

} // namespace qv::kc
