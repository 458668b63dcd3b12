// Error classes of the run-time library that the program raises and shows,
// and its file-existence test. Header only, Qt Core only: the windowless
// code uses them too.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <exception>

// Base of every error the program raises on purpose. The message is what
// the error box shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)) {}
    const QString& Message() const noexcept { return m_message; }
    // The class name, as the fatal start-up box names it.
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override {
        if (m_utf8.isEmpty())
            m_utf8 = m_message.toUtf8();
        return m_utf8.constData();
    }

private:
    QString m_message;
    mutable QByteArray m_utf8;
};

#define CIS_DECLARE_EXCEPTION(Name)                                                                \
    class Name : public Exception {                                                                \
    public:                                                                                        \
        using Exception::Exception;                                                                \
        const char* ClassName() const noexcept override { return #Name; }                         \
    };

// A file that cannot be opened.
CIS_DECLARE_EXCEPTION(EFOpenError)
// A list that refuses one more line (memory exhausted).
CIS_DECLARE_EXCEPTION(EOutOfResources)
// Text that is not a valid integer.
CIS_DECLARE_EXCEPTION(EConvertError)
// A settings file that cannot be written.
CIS_DECLARE_EXCEPTION(EIniFileException)
// A list index out of range.
CIS_DECLARE_EXCEPTION(EListError)

#undef CIS_DECLARE_EXCEPTION

// True only when the path names an existing file: false for a folder, an
// empty path or nothing; a link counts when it leads to a file.
inline bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}
