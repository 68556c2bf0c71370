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

int numberFromSqlite(int rc) {
    switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return err::DuplicateKey;
        case SQLITE_CONSTRAINT_NOTNULL:
            return err::FieldIsNull;
        default:
            break;
    }
    switch (rc & 0xff) {
        case SQLITE_OK:
            return 0;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return err::FileInUse;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return err::Unrecognized;
        case SQLITE_CANTOPEN:
            return err::FileNotFoundDb;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return err::ReadOnlyDb;
        case SQLITE_FULL:
            return err::DiskFullDb;
        case SQLITE_TOOBIG:
            return err::FieldTooSmall;
        case SQLITE_IOERR:
        default:
            return err::DiskIo;
    }
}

void throwErrno(int errnoValue, const QString& what) {
    throw PemlynError(numberFromErrno(errnoValue), what);
}

}  // namespace pemlyn
