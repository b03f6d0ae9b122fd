// The refusals of the installation keys file (TAVRKeys.xml), in both languages: a program
// that cannot read a key says why in its own language. Ids 43900 to 43910; each refusal
// takes the key's name and then the values of its case, the remedy of a broken file (43909)
// the two commands that make a new set.
#include "text/StringTable.h"

namespace {

struct KeyRow
{
    int id;
    const char* rus;
    const char* enu;
};

const KeyRow s_KeyRows[] = {
    {43900,
     "Ключ установки %s: нет ни файла %s, ни файла %s. Ключи установки делает sudo tavr-make-keys --system "
     "(установленный пакет) или scripts/make-keys (сборка из исходников)",
     "Installation key %s: neither %s nor %s exists. The installation keys are made by sudo tavr-make-keys "
     "--system (the installed package) or scripts/make-keys (a build from the sources)"},
    {43901, "Ключ установки %s: файл %s не читается или не является правильным XML",
     "Installation key %s: file %s cannot be read or is not well-formed XML"},
    {43902, "Ключ установки %s: в файле %s нет корневого элемента %s",
     "Installation key %s: file %s has no root element %s"},
    {43903, "Ключ установки %s: в файле %s нет атрибута %s", "Installation key %s: file %s has no attribute %s"},
    {43904, "Ключ установки %s: значение в файле %s не является целым числом байтов в шестнадцатеричных цифрах",
     "Installation key %s: value in %s is not a whole number of bytes in hexadecimal digits"},
    {43905, "Ключ установки %s: значение в файле %s содержит символ, который не является шестнадцатеричной цифрой",
     "Installation key %s: value in %s holds a character that is not a hexadecimal digit"},
    {43906, "Ключ установки %s: значение в файле %s содержит байтов: %s, ожидается %s",
     "Installation key %s: value in %s has %s bytes, %s expected"},
    {43907,
     "Ключ установки %s: нет права на чтение файла %s. Его читают участники группы %s: добавьте учётную запись "
     "в эту группу (sudo usermod -aG %s ИМЯ) и войдите в систему заново",
     "Installation key %s: no permission to read file %s. The members of the group %s read it: add the account "
     "to that group (sudo usermod -aG %s NAME) and log in again"},
    {43908, "Ключ установки %s: нет права на чтение файла %s", "Installation key %s: no permission to read file %s"},
    // Something in the file's place that is no file to read (a pipe, a folder, another
    // user's link): named with the reason, and left where it is.
    {43910, "Ключ установки %s: файл %s не прочитан: %s", "Installation key %s: file %s was not read: %s"},
    // What to do about a file that is there but cannot be used (43901 to 43906), after them.
    {43909,
     "Восстановите его из резервной копии установки: в нём ключи сервера и устройств. Без копии новый набор "
     "делает %s (установленный пакет) или %s (сборка из исходников); прежний файл остаётся рядом, но сервер и "
     "устройства с прежними ключами станут недоступны",
     "Restore it from the installation's backup: it holds the keys of the server and the devices. Without a "
     "backup a new set is made by %s (the installed package) or %s (a build from the sources); the old file stays "
     "beside it, but the server and the devices that hold the old keys can no longer be reached"},
};

}  // namespace

void TAVRKeysLib_rc()
{
    for (const KeyRow& r : s_KeyRows)
        InsertStringRUS(r.id, r.rus);
}

void TAVRKeysLibENU_rc()
{
    for (const KeyRow& r : s_KeyRows)
        InsertStringENU(r.id, r.enu);
}

const char* TAVRKeysLibEnglish(int id)
{
    for (const KeyRow& r : s_KeyRows)
        if (r.id == id)
            return r.enu;
    return "";
}
