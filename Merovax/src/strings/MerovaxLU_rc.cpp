// Texts of the lift-unit pages that the configurator's tables of 10000 to 10555 do not hold.
// Both languages.
#include "strings/LURes.h"

#include "text/StringTable.h"

void MerovaxLU_rc()
{
    const struct
    {
        int id;
        const char* rus;
        const char* enu;
    } rows[] = {
        {IDL_WRITE_REFUSED, "ЛБ не принял запись по адресу %d", "LU did not accept the write at offset %d"},
        {IDL_WAIT_PROGRAMMER, "Окно закроется, когда закончится загрузка в текущее устройство",
         "The window closes once the load into the current device has ended"},
        {IDL_IDENT_COLUMN, "Ident", "Ident"},
        {IDL_RETAINED, "Retained", "Retained"},
        {IDL_QOS_PUBLISH, "QoS Publish", "QoS Publish"},
        {IDL_QOS_SUBSCRIBE, "QoS Subscribe", "QoS Subscribe"},
        {IDL_SSL, "SSL", "SSL"},
        {IDL_LOGIN, "LOGIN", "LOGIN"},
        {IDL_PASSWORD, "PASSWORD", "PASSWORD"},
        {IDL_TOPIC, "TOPIC DESCRIPTOR", "TOPIC DESCRIPTOR"},
        {IDL_TOPIC_VALUE, "LU<ID>", "LU<ID>"},
        {IDL_KEY_RECORDS_SENT, "Новые ключи ЛБ сохранены в списке ЛБ сервера",
         "The new LU keys were saved in the server's LU list"},
        {IDL_WRITE_UNANSWERED, "ЛБ не подтвердил запись", "LU did not confirm the write"},
        {IDL_GET_ZEVR_FAILED, "ЛБ сети \"Зевр\": не удалось прочитать список ЛБ сервера",
         "LU network \"Zevr\": the server's LU list could not be read"},
        {IDL_UNIT_CLOSED, "ЛБ закрыл связь, изменения не записаны", "The LU closed the link, nothing was written"},
        {IDL_CHANGE_DONE, "Готово: изменения записаны, ЛБ перезапускается",
         "Done: the change is written and the LU restarts"},
        {IDL_ALREADY_SO, "Уже так: ЛБ хранит эти значения, ничего не отправлено",
         "Already so: the LU holds these values, nothing was sent"},
    };
    for (const auto& r : rows)
    {
        InsertStringRUS(r.id, r.rus);
        InsertStringENU(r.id, r.enu);
    }
}
