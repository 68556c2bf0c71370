#pragma once
// One error type for the engine and the file helpers. It carries the classic runtime
// number that the error traps of the logic show in their boxes.
#include <QString>

#include <exception>
#include <string>

namespace pemlyn {

// The numbers the logic relies on or shows. Platform failures are mapped onto them in error.cpp.
namespace err {
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int ItemNotFound = 3265;         // no such field in this collection
constexpr int ObjectNotFound = 3011;       // table "Taglines" missing
constexpr int IndexNotFound = 3015;        // "... is not an index in this table."
constexpr int UpdateWithoutAddNew = 3020;  // Update or CancelUpdate without AddNew or Edit
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFoundDb = 3024;  // "Couldn't find file"
constexpr int DiskFullDb = 3026;
constexpr int ReadOnlyDb = 3027;
constexpr int NotValidPath = 3044;
constexpr int FileInUse = 3045;
constexpr int DiskIo = 3043;
constexpr int Damaged = 3049;     // "... or the file may be corrupt": a damaged database file
constexpr int NotIndexed = 3019;  // Seek without a current index
constexpr int FieldTooSmall = 3163;
constexpr int DatabaseExists = 3204;
constexpr int FieldIsNull = 3314;
constexpr int ZeroLength = 3315;
constexpr int Unrecognized = 3343;  // "Unrecognized database format"
constexpr int DataTypeMismatch = 3464;
constexpr int ConversionError = 3421;  // a value of the wrong type for its field
constexpr int ValidationRule = 3317;   // a rule of a foreign table refused the record
constexpr int RelatedRecord = 3201;    // a foreign table's link to another table refused the record
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010;        // "Table '...' already exists."
constexpr int CannotOpenFile = 3051;     // no permission to read and write the file or its folder
constexpr int FieldNotUpdatable = 3113;  // the auto-increment record number
constexpr int InvalidFieldType = 3259;
constexpr int NoFieldDefined = 3264;  // a table or index appended without fields
constexpr int IndexExists = 3284;
constexpr int RecordDeleted = 3167;  // the current record was deleted through another recordset
constexpr int ObjectInvalid = 3420;  // a closed database or recordset used again
}  // namespace err

class PemlynError : public std::exception {
  public:
    explicit PemlynError(int number, QString description = {});
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    int number_;
    QString description_;
    std::string what_;
};

// The one place that maps platform failures onto the numbers above.
int numberFromErrno(int errnoValue);
// The same for creating or replacing a file: a missing folder there is "path not found" (76).
int numberFromErrnoOnCreate(int errnoValue);
// `systemErrno` is the operating system's error behind an I/O failure (sqlite3_system_errno), 0 when
// none; `message` is SQLite's own text, which alone tells some plain SQLITE_ERRORs apart.
int numberFromSqlite(int sqliteResult, int systemErrno = 0, const QString& message = {});
[[noreturn]] void throwErrno(int errnoValue, const QString& what);

}  // namespace pemlyn
