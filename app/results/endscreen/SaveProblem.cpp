/*
 * Turns the error of a failed save into the end screen's one line. Errno values of the generic
 * category map to a few reasons, and errors of any other category get the general reason.
 */
#include "app/results/endscreen/SaveProblem.h"

#include <cerrno>

#include "app/results/records/WorkbookFile.h"

namespace results {

namespace {

const char16_t* Reason(const std::error_code& error) {
  // This test comes before the category test, so this error gets its own reason whatever category
  // it has.
  if (error == NotAFileError()) return u"на месте файла лежит не файл";
  if (error.category() != std::generic_category()) return u"ошибка записи";
  // For example, EDQUOT gives "нет места на диске" and EAGAIN gives "файл занят другой
  // программой".
  switch (error.value()) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return u"нет места на диске";
    case EROFS:
    case EACCES:
    case EPERM:
      return u"нет права записи в папку";
    case EISDIR:
    case ELOOP:
      return u"на месте файла лежит не файл";
    case EAGAIN:
      return u"файл занят другой программой";
    default:
      return u"ошибка записи";
  }
}

}  // namespace

std::u16string SaveProblemLine(const std::error_code& error) {
  return std::u16string(u"Статистика не сохранена: ") + Reason(error);
}

}  // namespace results
