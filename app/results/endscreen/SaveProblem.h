#pragma once

#include <string>
#include <system_error>

namespace results {

// The line the end screen shows when the statistics could not be saved:
// "Статистика не сохранена: <reason>", the reason in words a teacher knows,
// after the error of the step that failed:
//  - no space left, the quota used up, or the file grown past its limit:
//    "нет места на диске";
//  - a read-only file system, or no permission: "нет права записи в папку";
//  - a folder, a symbolic link or anything but a file where the file or its
//    lock file belongs: "на месте файла лежит не файл";
//  - the lock held by another program for too long: "файл занят другой
//    программой";
//  - anything else: "ошибка записи".
std::u16string SaveProblemLine(const std::error_code& error);

}  // namespace results
