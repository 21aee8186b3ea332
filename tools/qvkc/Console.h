#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qv::kc {

// The program's two output streams, always UTF-8.
void writeOut(const QString& text);
void writeErr(const QString& text);
// One line of standard input without its line end; nullopt once the input has ended.
std::optional<QByteArray> readInputLine();
// `text` with its line breaks turned into single spaces, for one-line error reports.
QString oneLine(const QString& text);

// While one of these lives, the two output streams go to it and standard input comes from `input`:
// the command layer then runs inside another program (the test suite runs most command lines so) and
// behaves as the program does, byte for byte. One at a time.
class ConsoleCapture
{
public:
    explicit ConsoleCapture(QByteArray input = {});
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QByteArray& out() const { return m_out; }
    const QByteArray& err() const { return m_err; }

private:
    friend void writeOut(const QString&);
    friend void writeErr(const QString&);
    friend std::optional<QByteArray> readInputLine();

    QByteArray m_input;
    qsizetype m_read = 0;
    QByteArray m_out;
    QByteArray m_err;
};

} // namespace qv::kc
