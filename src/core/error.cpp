#include "core/error.h"

#include <sqlite3.h>

#include <cerrno>

namespace pemlyn {

PemlynError::PemlynError(int number, QString description)
    : number_(number), description_(std::move(description)) {
    what_ = "Error " + std::to_string(number_);
    if (!description_.isEmpty()) {
        what_ += ": " + description_.toStdString();
    }
}

int numberFromErrno(int e) {
    switch (e) {
        case ENOENT:
            return err::FileNotFound;
        case ENOTDIR:
            return err::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return err::PermissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return err::DiskFull;
        case ENAMETOOLONG:
        case EINVAL:
            return err::BadFileName;
        case EBUSY:
        case ETXTBSY:
        case EISDIR:
        case ELOOP:
        case EIO:
        default:
            return err::PathFileAccess;
    }
}

int numberFromErrnoOnCreate(int e) {
    return e == ENOENT ? err::PathNotFound : numberFromErrno(e);
}

namespace {

bool isDiskFull(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

bool isRefused(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

// A plain SQLITE_ERROR says only that a statement failed; SQLite's words say why. Our own statements
// are fixed, so these come from what a foreign file's schema holds.
int numberFromSqliteError(const QString& message) {
    if (message.startsWith(QLatin1String("no such table"))) {
        return err::ObjectNotFound;
    }
    if (message.startsWith(QLatin1String("no such column")) ||
        message.contains(QLatin1String("has no column"))) {
        return err::ItemNotFound;
    }
    if (message.startsWith(QLatin1String("no such index"))) {
        return err::IndexNotFound;
    }
    // An order, function or table kind this engine does not have: a format it does not recognise.
    if (message.startsWith(QLatin1String("no such collation sequence")) ||
        message.startsWith(QLatin1String("no such function")) ||
        message.startsWith(QLatin1String("no such module")) || message.contains(QLatin1String("malformed"))) {
        return err::Unrecognized;
    }
    return err::DiskIo;
}

}  // namespace

int numberFromSqlite(int rc, int systemErrno, const QString& message) {
    switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return err::DuplicateKey;
        case SQLITE_CONSTRAINT_NOTNULL:
            return err::FieldIsNull;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return err::RelatedRecord;
        case SQLITE_CONSTRAINT_DATATYPE:
            return err::ConversionError;
        case SQLITE_IOERR_NOMEM:
            return err::OutOfMemory;
        case SQLITE_IOERR_CORRUPTFS:
            return err::Damaged;
        default:
            break;
    }
    switch (rc & 0xff) {
        case SQLITE_OK:
            return 0;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PROTOCOL:
            return err::FileInUse;
        case SQLITE_CORRUPT:
            return err::Damaged;
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return err::Unrecognized;
        case SQLITE_CANTOPEN:
            if (isDiskFull(systemErrno)) {
                return err::DiskFullDb;
            }
            return isRefused(systemErrno) ? err::CannotOpenFile : err::FileNotFoundDb;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return err::ReadOnlyDb;
        case SQLITE_FULL:
            return err::DiskFullDb;
        case SQLITE_TOOBIG:
            return err::FieldTooSmall;
        case SQLITE_MISMATCH:
            return err::DataTypeMismatch;
        case SQLITE_CONSTRAINT:  // CHECK, triggers and the like of a foreign table
            return err::ValidationRule;
        case SQLITE_NOMEM:
            return err::OutOfMemory;
        case SQLITE_ERROR:
            return numberFromSqliteError(message);
        case SQLITE_IOERR:
            // The file system's reason decides: a full disk or a file-size limit is a full disk, a
            // write the system refuses a read-only database.
            if (isDiskFull(systemErrno)) {
                return err::DiskFullDb;
            }
            return isRefused(systemErrno) ? err::ReadOnlyDb : err::DiskIo;
        default:
            return err::DiskIo;
    }
}

void throwErrno(int errnoValue, const QString& what) {
    throw PemlynError(numberFromErrno(errnoValue), what);
}

}  // namespace pemlyn
