#pragma once

// The process's arguments and standard streams, as each system hands them over
// (std_streams_posix.cpp, std_streams_windows.cpp). Everything above speaks UTF-8 bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace tv::cli {

// The arguments after the program's name. On Windows they come from the wide command line as
// UTF-8, an unpaired surrogate kept in a form that no UTF-8 check accepts, so that such an
// argument is refused by name as a name in a wrong 8-bit set is on Linux.
QList<QByteArray> ProgramArguments(int argc, char* argv[]);

// Writes all of the UTF-8 bytes to standard output or standard error: as they are to a file or a
// pipe, as text to a Windows console (so that Cyrillic shows whatever its code page). False when
// the system refuses (LastSystemErrorText() says why).
bool WriteStandardOutput(QByteArrayView bytes);
bool WriteStandardError(QByteArrayView bytes);

// Whether standard error is a terminal or a console: where a progress line may be drawn.
bool StandardErrorIsTerminal();
// The columns of that terminal; 0 when it tells none.
int TerminalColumns();

// Standard input, or a file opened for reading (by its UTF-16 name on Windows), as a number for
// ReadInput; -1 when it cannot be opened (LastSystemErrorText() says why).
int StandardInput();
int OpenInputFile(const QString& path);
// Up to size bytes into buffer, going on after interruptions; 0 at the end, -1 on failure.
qint64 ReadInput(int input, char* buffer, qint64 size);
void CloseInputFile(int input);

// Makes a write past the process's file-size limit fail rather than end the process (POSIX
// sends a signal for it); nothing to do where no such signal exists.
void FailWritesPastFileSizeLimit();

} // namespace tv::cli
