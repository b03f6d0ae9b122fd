// Russian texts of the enciphered memory dump tool.
#include "HolliskRes.h"
#include "DeviceSilence.h"

#include "text/StringTable.h"

namespace {
void Insert(int id, const char* text) { InsertStringRUS(id, text); }
}  // namespace

void Hollisk_rc()
{
    // The words every device tool uses for a unit that does not answer.
    devsilence::Tables_rc();
    Insert(11000, "Hollisk");
    Insert(11001, "Чтение NVRAM");
    Insert(11002, "Запись NVRAM");
    Insert(11003, "Готово");
    Insert(11004, "Считать NVRAM из устройства");
    Insert(11005, "Записать NVRAM в устройство");
    Insert(11006, "Считать и сохранить");
    Insert(11007, "Загрузить в устройство");
    Insert(11008, "COM порт:");
    Insert(11010, "Обновить список COM-портов");
    Insert(11011, "Выберите файл для сохранения NVRAM");
    Insert(11012, "Выберите файл для загрузки NVRAM");
    Insert(11013, "dmp (*.dmp)|*.dmp");
    Insert(11014, "Не удалось начать чтение");
    Insert(11015, "Не удалось начать запись");
    Insert(11016, "Дамп NVRAM сохранён");
    Insert(11017, "Сохранение отменено");
    Insert(11018, "Не удалось сохранить дамп");
    Insert(11021, "Операция уже выполняется");
    Insert(11022, "COM порт не выбран");
    Insert(11023, "Не удалось открыть COM порт");
    Insert(11024, "Чтение NVRAM начато");
    Insert(11025, "Запись NVRAM начата");
    Insert(11027, "Устройство обнаружено");
    Insert(11029, "Не удалось отправить первый блок чтения");
    Insert(11030, "Не удалось отправить первый блок записи");
    Insert(11031, "Получен некорректный пакет");
    Insert(11032, "Чтение NVRAM завершено");
    Insert(11033, "Не удалось отправить следующий блок чтения");
    Insert(11034, "Получено некорректное подтверждение");
    Insert(11035, "Не удалось прочитать блок записи из дампа");
    Insert(11036, "Записанные данные не совпадают с дампом");
    Insert(11037, "NVRAM успешно записана");
    Insert(11038, "NVRAM записана, но команда перезапуска не отправлена");
    Insert(11039, "Не удалось отправить следующий блок записи");
    Insert(11040, "Файл не выбран");
    Insert(11041, "Не удалось загрузить дамп");
    Insert(11042, "Тайм-аут ожидания ответа устройства");
    Insert(11043, "Тайм-аут ожидания блока чтения");
    Insert(11044, "Тайм-аут ожидания блока записи");
}
