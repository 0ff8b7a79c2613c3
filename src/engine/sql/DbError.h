#pragma once
#include <QString>
#include <stdexcept>

namespace bx {

// One entry of the engine's error list: a number as the original engine
// numbered its errors (3022 duplicate key, 3265 item not found, ...) and its text.
struct DbError
{
    int number = 0;
    QString description;
};

// Thrown by the engine and the dialect translator; the engine records it in
// its error list before it leaves the engine.
class DbException : public std::runtime_error
{
public:
    explicit DbException(DbError error)
        : std::runtime_error(error.description.toStdString()), m_error(std::move(error)) {}
    DbException(int number, const QString &description) : DbException(DbError{number, description}) {}
    const DbError &error() const { return m_error; }
    int number() const { return m_error.number; }
    QString description() const { return m_error.description; }

private:
    DbError m_error;
};

} // namespace bx
