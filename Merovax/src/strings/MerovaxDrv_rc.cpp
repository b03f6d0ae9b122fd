// The bus-network editor's texts that the configurator's tables of 10000 to 10555 do not
// hold. Both languages.
#include "strings/DrvRes.h"

#include "text/StringTable.h"

void MerovaxDrv_rc()
{
    const struct
    {
        unsigned short id;
        const char* rus;
        const char* enu;
    } rows[] = {
        {IDD_ERR_GET_DRV, "Сеть \"Зевр\": не удалось прочитать структуру сети",
         "Net \"Zevr\": the bus network structure could not be read"},
        {IDD_ERR_GET_SLOT, "Сеть \"Зевр\": не удалось прочитать конфигурацию контроллера",
         "Net \"Zevr\": the bus controller configuration could not be read"},
        {IDD_ERR_SET_SLOT, "Сеть \"Зевр\": не удалось сохранить конфигурацию контроллера",
         "Net \"Zevr\": the bus controller configuration could not be saved"},
        {IDD_ERR_SET_DRV, "Сеть \"Зевр\": не удалось сохранить структуру сети",
         "Net \"Zevr\": the bus network structure could not be saved"},
        {IDD_ERR_CLONE, "Сеть \"Зевр\": не удалось скопировать конфигурацию контроллера",
         "Net \"Zevr\": the bus controller configuration could not be copied"},
        {IDD_NOT_IMPLEMENTED, "Не реализовано", "Not implemented"},
        {IDD_ADDR, "Адрес", "Addr"},
        {IDD_RESTART_UNSENT, "Драйвер сервера подтвердил не все пакеты, посланные до закрытия канала",
         "The server's driver did not confirm every packet sent before the channel closed"},
        {IDD_ST_READ_BACK, "Чтение записанных данных", "Reading back the written data"},
        {IDD_ST_NOT_CONFIRMED, "Записанные данные не подтверждены КСЛом, перезапуск не выполнен",
         "The written data were not confirmed by the VUV; no restart"},
        {IDD_ST_CONFIRMED, "Записанные данные подтверждены", "The written data are confirmed"},
        {IDD_ST_CLOSING, "Окно закроется после остановки обмена", "The window closes once the exchange has stopped"},
        {IDD_PANEL_ETH, "Параметры Ethernet и связей", "Ethernet and link parameters"},
        {IDD_PANEL_SLOT, "Параметры слота", "Slot parameters"},
        {IDD_PANEL_CLB, "Параметры КЛШ", "Parameters of CLB"},
        {IDD_PANEL_CLB_FRONT, "Передняя панель КЛШ", "Front panel of CLB"},
        {IDD_PANEL_CEU, "Параметры Контроллера Эскалаторных Блоков", "Escalator Block Controller Parameters"},
        {IDD_TOOL_FAILED, "Не удалось запустить %s: %s", "%s could not be started: %s"},
        {IDD_PANEL_COPY, " - Содержимое файла: ", " - Содержимое файла: "},
    };
    for (const auto& r : rows)
    {
        InsertStringRUS(r.id, r.rus);
        InsertStringENU(r.id, r.enu);
    }
}
