// Texts of the configurator that its tables of 10000 to 10555 do not hold: the pages that
// come with a later build, the failure to start the web browser, the SIP settings that could
// not be read and the SIP password without a credential store, why a request failed, what
// became of a save whose answer was lost, the test call without sound, the reading of a
// team's files. Both languages.
#include "strings/MerovaxRes.h"

#include "text/StringTable.h"

void MerovaxExtra_rc()
{
    InsertStringRUS(IDS_PAGE_PENDING,
                    "%s: эта страница появится в одной из следующих сборок Merovax, пока она недоступна.");
    InsertStringENU(IDS_PAGE_PENDING, "%s: this page comes with a later build of Merovax and is not available yet.");
    InsertStringRUS(IDS_NO_BROWSER, "Не удалось запустить веб-браузер (xdg-open): %s");
    InsertStringENU(IDS_NO_BROWSER, "The web browser (xdg-open) could not be started: %s");
    InsertStringRUS(IDS_SIP_NOT_FETCHED,
                    "Параметры SIP не получены с сервера, поэтому их нельзя сохранить: они заменили бы "
                    "параметры сервера. Откройте страницу снова, чтобы получить их.");
    InsertStringENU(IDS_SIP_NOT_FETCHED,
                    "The SIP settings were not read from the server, so they cannot be saved: they would "
                    "replace the server's own. Open the page again to read them.");
    InsertStringRUS(IDS_SIP_NO_SECRET_STORE,
                    "Хранилище паролей рабочего стола недоступно: пароль хранится только до закрытия программы.");
    InsertStringENU(IDS_SIP_NO_SECRET_STORE,
                    "The desktop's password store is not available: the password is kept only until the program "
                    "closes.");
    InsertStringRUS(IDS_CFG_WAIT, "Ожидание ответа сервера...");
    InsertStringENU(IDS_CFG_WAIT, "Waiting for the server's answer...");
    InsertStringRUS(IDS_CFG_NO_SERVER, "Сервер недоступен: адрес не найден или соединение отклонено.");
    InsertStringENU(IDS_CFG_NO_SERVER, "The server cannot be reached: its address is unknown or it refused the connection.");
    InsertStringRUS(IDS_CFG_TLS_UNTRUSTED,
                    "Защищённое соединение отклонено: сертификат сервера самоподписанный или выдан неизвестным "
                    "центром сертификации.");
    InsertStringENU(IDS_CFG_TLS_UNTRUSTED,
                    "The secure connection was refused: the server's certificate is self-signed or issued by an "
                    "unknown certification authority.");
    InsertStringRUS(IDS_CFG_TLS_HOST,
                    "Защищённое соединение отклонено: сертификат сервера выдан для другого имени узла.");
    InsertStringENU(IDS_CFG_TLS_HOST,
                    "The secure connection was refused: the server's certificate was issued for another host name.");
    InsertStringRUS(IDS_CFG_TLS_EXPIRED,
                    "Защищённое соединение отклонено: срок действия сертификата сервера истёк или ещё не начался.");
    InsertStringENU(IDS_CFG_TLS_EXPIRED,
                    "The secure connection was refused: the server's certificate has expired or is not yet valid.");
    InsertStringRUS(IDS_CFG_TLS_OTHER, "Не удалось установить защищённое (SSL) соединение с сервером.");
    InsertStringENU(IDS_CFG_TLS_OTHER, "A secure (SSL) connection with the server could not be established.");
    InsertStringRUS(IDS_CFG_NO_ANSWER, "Сервер не ответил за отведённое время.");
    InsertStringENU(IDS_CFG_NO_ANSWER, "The server did not answer in time.");
    InsertStringRUS(IDS_CFG_CLOSED, "Сервер закрыл соединение, не ответив.");
    InsertStringENU(IDS_CFG_CLOSED, "The server closed the connection without an answer.");
    InsertStringRUS(IDS_CFG_SHORT_BODY, "Ответ сервера неполный: получено меньше данных, чем объявлено.");
    InsertStringENU(IDS_CFG_SHORT_BODY, "The server's answer is incomplete: fewer bytes arrived than it announced.");
    InsertStringRUS(IDS_CFG_BAD_ANSWER, "Ответ сервера не может быть использован.");
    InsertStringENU(IDS_CFG_BAD_ANSWER, "The server's answer cannot be used.");
    InsertStringRUS(IDS_CFG_CANCELLED, "Запрос к серверу отменён.");
    InsertStringENU(IDS_CFG_CANCELLED, "The request to the server was cancelled.");
    InsertStringRUS(IDS_SAVE_LOST_APPLIED,
                    "Ответ сервера на сохранение потерян. То, что сейчас хранит сервер, показывает: изменения "
                    "приняты.");
    InsertStringENU(IDS_SAVE_LOST_APPLIED,
                    "The server's answer to the save was lost. What the server now holds shows that the change "
                    "was taken.");
    InsertStringRUS(IDS_SAVE_LOST_NOT_APPLIED,
                    "Ответ сервера на сохранение потерян. Сервер уже не может выполнять это сохранение, и то, что "
                    "он хранит, показывает: изменения не приняты.");
    InsertStringENU(IDS_SAVE_LOST_NOT_APPLIED,
                    "The server's answer to the save was lost. The server can no longer be working on that save, "
                    "and what it holds shows that the change was not taken.");
    InsertStringRUS(IDS_SAVE_LOST_UNKNOWN,
                    "Ответ сервера на сохранение потерян, а узнать, что хранит сервер, не удалось: неизвестно, "
                    "приняты ли изменения.");
    InsertStringENU(IDS_SAVE_LOST_UNKNOWN,
                    "The server's answer to the save was lost, and what the server holds could not be found out: "
                    "whether the change was taken is unknown.");
    InsertStringRUS(IDS_SAVE_LOST_CANCELLED,
                    "Ответ сервера на сохранение потерян, а проверку, приняты ли изменения, вы прервали: сбоя нет, "
                    "но приняты ли они, станет известно, только когда то, что хранит сервер, будет прочитано снова.");
    InsertStringENU(IDS_SAVE_LOST_CANCELLED,
                    "The server's answer to the save was lost, and you cancelled the check of whether the change was "
                    "taken: nothing failed, but whether it was taken is known only once what the server holds is "
                    "read again.");
    InsertStringRUS(IDS_SAVE_CHECKING,
                    "Ответ сервера на сохранение потерян. Выясняется, приняты ли изменения: сервер читается, пока "
                    "он ещё может выполнять сохранение...");
    InsertStringENU(IDS_SAVE_CHECKING,
                    "The server's answer to the save was lost. Finding out whether the change was taken: the "
                    "server is read while it may still be working on the save...");
    InsertStringRUS(IDS_DOC_SETTINGS, "Настройки");
    InsertStringENU(IDS_DOC_SETTINGS, "Settings");
    InsertStringRUS(IDS_DOC_STRUCTURE, "Структура");
    InsertStringENU(IDS_DOC_STRUCTURE, "Structure");
    InsertStringRUS(IDS_DOC_UNITS, "Список ЛБ");
    InsertStringENU(IDS_DOC_UNITS, "LU list");
    InsertStringRUS(IDS_UNITS_CHECKED_FIRST,
                    "Изменения списка ЛБ остаются неотправленными; перед повторной отправкой они будут сверены с "
                    "сервером, чтобы ничего не было отправлено дважды.");
    InsertStringENU(IDS_UNITS_CHECKED_FIRST,
                    "The changes of the LU list stay pending; before they are sent again they are checked against "
                    "the server, so that nothing is sent twice.");
    InsertStringRUS(IDS_UNITS_CHECK_FAILED,
                    "Список ЛБ не удалось прочитать с сервера, чтобы сверить с ним изменения: ничего не отправлено.");
    InsertStringENU(IDS_UNITS_CHECK_FAILED,
                    "The LU list could not be read from the server to check the changes against it: nothing was "
                    "sent.");
    InsertStringRUS(IDS_SIP_NO_SOUND, "Не удалось включить звук, проверка связи завершена: %s");
    InsertStringENU(IDS_SIP_NO_SOUND, "The sound could not be started, the test call has ended: %s");
    InsertStringRUS(IDS_CFG_REFUSED, "Сервер отклонил запрос (код ответа %d).");
    InsertStringENU(IDS_CFG_REFUSED, "The server refused the request (answer status %d).");
    InsertStringRUS(IDS_SAVE_UNKNOWN_HEAD, "%s: неизвестно, принял ли сервер изменения");
    InsertStringENU(IDS_SAVE_UNKNOWN_HEAD, "%s: whether the server took the change is unknown");
    InsertStringRUS(IDS_SAVE_PARTS_TAKEN,
                    "Сервер принял: %s. Следующее сохранение отправит только то, что он не принял.");
    InsertStringENU(IDS_SAVE_PARTS_TAKEN,
                    "The server took: %s. The next Save sends only what it has not taken.");
    InsertStringRUS(IDS_DOC_SIP, "Параметры SIP");
    InsertStringENU(IDS_DOC_SIP, "SIP settings");
    InsertStringRUS(IDS_DOC_DRV, "Структура сети");
    InsertStringENU(IDS_DOC_DRV, "Bus network structure");
    InsertStringRUS(IDS_DOC_SLOT, "Конфигурация контроллера");
    InsertStringENU(IDS_DOC_SLOT, "Bus controller configuration");
    InsertStringRUS(IDS_DOC_CLONE, "Копия конфигурации контроллера");
    InsertStringENU(IDS_DOC_CLONE, "Copy of a bus controller configuration");
    InsertStringRUS(IDS_DOC_TEAM, "Организация");
    InsertStringENU(IDS_DOC_TEAM, "Team");
    InsertStringRUS(IDS_DOC_CONNECTION, "Удаление подключения");
    InsertStringENU(IDS_DOC_CONNECTION, "Removal of the connection");
    InsertStringRUS(IDS_DOC_KEYS, "Ключи ЛБ");
    InsertStringENU(IDS_DOC_KEYS, "LU keys");
    InsertStringRUS(IDS_SAVE_LOST_OTHER,
                    "Ответ сервера на сохранение потерян. То, что сейчас хранит сервер, — не эти изменения и не "
                    "то, что было до них: за это время их изменил кто-то другой.");
    InsertStringENU(IDS_SAVE_LOST_OTHER,
                    "The server's answer to the save was lost. What the server now holds is neither this change "
                    "nor what it held before: someone else changed it meanwhile.");
    InsertStringRUS(IDS_SAVE_NEXT_ASKS, "Следующее сохранение спросит, прежде чем записать изменения поверх.");
    InsertStringENU(IDS_SAVE_NEXT_ASKS, "The next save asks before it writes over that change.");
    InsertStringRUS(IDS_SAVE_OTHER_HEAD, "%s: на сервере теперь другое изменение");
    InsertStringENU(IDS_SAVE_OTHER_HEAD, "%s: the server now holds another change");
    InsertStringRUS(IDS_SAVE_OVERWRITE,
                    "%s: на сервере теперь другое изменение, сделанное после того, как конфигуратор прочитал его. "
                    "Записать изменения, сделанные здесь, поверх него?");
    InsertStringENU(IDS_SAVE_OVERWRITE,
                    "%s: the server now holds another change, made since the configurator read it. Write the "
                    "changes made here over it?");
    InsertStringRUS(IDS_IMPORT_PARTS_TAKEN,
                    "Сервер принял: %s. Следующий импорт отправит только то, что он не принял.");
    InsertStringENU(IDS_IMPORT_PARTS_TAKEN, "The server took: %s. The next import sends only what it has not taken.");
    InsertStringRUS(IDS_READ_CONFIG_FAILED, "не удалось прочитать настройки сервера");
    InsertStringENU(IDS_READ_CONFIG_FAILED, "the server's settings could not be read");
    InsertStringRUS(IDS_READ_STRUCT_FAILED, "не удалось прочитать структуру сервера");
    InsertStringENU(IDS_READ_STRUCT_FAILED, "the server's structure could not be read");
    InsertStringRUS(IDS_READ_UNITS_FAILED, "не удалось прочитать список ЛБ сервера");
    InsertStringENU(IDS_READ_UNITS_FAILED, "the server's LU list could not be read");
    InsertStringRUS(IDS_READ_SIP_FAILED, "не удалось прочитать параметры SIP");
    InsertStringENU(IDS_READ_SIP_FAILED, "the SIP settings could not be read");
    InsertStringRUS(IDS_SAVE_SIP_FAILED, "не удалось сохранить параметры SIP");
    InsertStringENU(IDS_SAVE_SIP_FAILED, "the SIP settings could not be saved");
    InsertStringRUS(IDS_READ_CONNECTIONS_FAILED, "не удалось прочитать список подключений");
    InsertStringENU(IDS_READ_CONNECTIONS_FAILED, "the list of connections could not be read");
    InsertStringRUS(IDS_IMPORT_UNITS_FAILED, "не удалось импортировать список ЛБ");
    InsertStringENU(IDS_IMPORT_UNITS_FAILED, "the LU list could not be imported");
    InsertStringRUS(IDS_IMPORT_STRUCT_FAILED, "не удалось импортировать структуру");
    InsertStringENU(IDS_IMPORT_STRUCT_FAILED, "the structure could not be imported");
    InsertStringRUS(IDS_IMPORT_TEAM_FAILED, "не удалось импортировать организацию");
    InsertStringENU(IDS_IMPORT_TEAM_FAILED, "the team could not be imported");
    InsertStringRUS(IDS_LOAD_TEAM_FAILED, "не удалось загрузить организацию");
    InsertStringENU(IDS_LOAD_TEAM_FAILED, "the team could not be loaded");
    InsertStringRUS(IDS_LOADING, "Загрузка файлов организации...");
    InsertStringENU(IDS_LOADING, "Loading the team's files...");
    InsertStringRUS(IDS_LOADING_STRUCT, "Загрузка структуры сервера...");
    InsertStringENU(IDS_LOADING_STRUCT, "Loading the server's structure...");
    InsertStringRUS(IDS_SAVE_CLASH, "%s: с тех пор как они были прочитаны, на сервере изменено то же, что и здесь:\n%s\n\n"
                                    "Да: записать сделанное здесь. Нет: оставить там значения сервера (остальное "
                                    "сохранится). Отмена: ничего не сохранять.");
    InsertStringENU(IDS_SAVE_CLASH, "%s: since they were read, the server's copy was changed where it was changed here "
                                    "too:\n%s\n\nYes: save what was made here. No: keep the server's values there "
                                    "(the rest is saved). Cancel: save nothing.");
    InsertStringRUS(IDS_SAVE_MERGING, "Изменения накладываются на то, что сейчас хранит сервер...");
    InsertStringENU(IDS_SAVE_MERGING, "Laying the changes over what the server holds now...");
    InsertStringRUS(IDS_CLASH_WAS, "переименовано из \"%s\"");
    InsertStringENU(IDS_CLASH_WAS, "renamed from \"%s\"");
    InsertStringRUS(IDS_CLASH_NUMBER, "номер на сервере %s");
    InsertStringENU(IDS_CLASH_NUMBER, "the server's number %s");
    InsertStringRUS(IDS_CLASH_NEW, "новое");
    InsertStringENU(IDS_CLASH_NEW, "made anew");
    InsertStringRUS(IDS_CLASH_KEPT, "; новое, если его не выбрать, сохранится под именем \"%s\"");
    InsertStringENU(IDS_CLASH_KEPT, "; the new one, if not chosen, is kept as \"%s\"");
    InsertStringRUS(IDS_CLASH_LINE, "%s: здесь %s, на сервере %s");
    InsertStringENU(IDS_CLASH_LINE, "%s: here %s, on the server %s");
    InsertStringRUS(IDS_CLASH_GONE, "удалено");
    InsertStringENU(IDS_CLASH_GONE, "removed");
    InsertStringRUS(IDS_CLASH_MORE, "... и ещё %d");
    InsertStringENU(IDS_CLASH_MORE, "... and %d more");
    InsertStringRUS(IDS_SAVE_READ_NOW_FAILED,
                    "Не удалось прочитать, что сервер хранит сейчас, поэтому ничего не отправлено.");
    InsertStringENU(IDS_SAVE_READ_NOW_FAILED, "What the server holds now could not be read, so nothing was sent.");
    InsertStringRUS(IDS_DOC_UNREADABLE,
                    "%s: сервер прислал документ, который не удаётся прочитать. Проверьте версию сервера и его журнал.");
    InsertStringENU(IDS_DOC_UNREADABLE,
                    "%s: the server sent a document that cannot be read. Check the server's version and its log.");
    InsertStringRUS(IDS_UNIT_GONE, "ЛБ %d удалён на сервере другим пользователем: его изменение не отправлено.");
    InsertStringENU(IDS_UNIT_GONE, "LU %d was deleted on the server by someone else: its change was not sent.");
    InsertStringRUS(IDS_UNIT_PLACE, "ЛБ %d");
    InsertStringENU(IDS_UNIT_PLACE, "LU %d");
}
