// Russian texts of the dispatcher monitor.
#include "DeviceSilence.h"
#include "KordaleRes.h"

#include "text/StringTable.h"

// Fills the Russian string table: first the shared rows of devsilence::Tables_rc, then a row for
// each identifier in KordaleRes.h, in the order of their numbers. Code finds a text by its
// identifier, so a row can be reworded here without touching the callers, as long as its
// placeholders, line ends and closing colon or blank stay. A new identifier needs a row here and
// one in the English table.
void Kordale_rc()
{
    // The words every tool on a unit link uses for who does not answer.
    devsilence::Tables_rc();
    InsertStringRUS(IDS_ABOUT_MENU, "О Kordale...");
    // The option letters in this text and the next three must match ReadLaunchParams, which reads
    // -n, -u, -s and -a into SubNet, UM, Slot and Addr.
    InsertStringRUS(IDS_NO_SUBNET, "Не указан ключ -n<номер_подсети>");
    InsertStringRUS(IDS_NO_UM, "Не указан ключ -u<номер_УМ>");
    InsertStringRUS(IDS_NO_SLOT, "Не указан ключ -s<номер_слота_ЛБ>");
    InsertStringRUS(IDS_NO_ADDR, "Не указан ключ -a<адрес_ЛБ_на_ЛШ>");
    // Differs from IDS_ABOUT_MENU only by the ampersand, which wxWidgets takes in menu and button
    // labels as the mark of the shortcut letter.
    InsertStringRUS(IDS_ABOUT, "&О Kordale...");
    InsertStringRUS(IDS_DESCRIPTION, "Показ работы лифта в динамике ");
    // %u stands for one unsigned number: 12 gives "N 12". Dropping it or changing its type would
    // no longer fit the argument passed with it.
    InsertStringRUS(IDS_MESSAGE_MCS, "Сообщение N %u станции управления");
    InsertStringRUS(IDS_WAIT_SK, "Ожидание номера СК или данных станции");
    InsertStringRUS(IDS_INSERTED_SK, "Вставлен сервисный ключ  N %u");
    InsertStringRUS(IDS_LINKS_BUSY, "В ЛБ заняты все связи, подключение невозможно");
    InsertStringRUS(IDS_NO_LINK, "Нет связи с устройством");
    InsertStringRUS(IDS_SHM_ERROR, "Ошибка при работе с разделяемой памятью");
    InsertStringRUS(IDS_LIFT_STATE, "Текущее состояние лифта");
    InsertStringRUS(IDS_DELETE_LIFT, "Удалить отображение лифта");
    InsertStringRUS(IDS_MOVE_LIFT, "Переместить лифт на этаж");
    InsertStringRUS(IDS_LIFT_OFF, "Отключение лифта");
    InsertStringRUS(IDS_LIFT_ON, "Включение лифта");
    InsertStringRUS(IDS_TALK_CABIN, "Разговор с кабиной");
    InsertStringRUS(IDS_TALK_MR, "Разговор с МП");
    InsertStringRUS(IDS_TALK_PIT, "Разговор с приямком");
    InsertStringRUS(IDS_TALK_TERMINAL, "Разговор с ПУ");
    InsertStringRUS(IDS_END_TALK, "Завершить разговор");
    InsertStringRUS(IDS_OFF_LSC_LIFT, "Выключить ГГС с лифтом");
    InsertStringRUS(IDS_OFF_LSC_MR, "Выключить ГГС с МП");
    InsertStringRUS(IDS_OFF_LSC_PIT, "Выключение ГГС с приямком");
    // Breaks off after the preposition and a blank: the name of the other side has to be joined to
    // it.
    InsertStringRUS(IDS_OFF_LSC_WITH, "Выключение ГГС с ");
    // This text and the next name the left Ctrl key, so both must change if another key switches
    // speaking.
    InsertStringRUS(IDS_SPEAK, "Говорите, отпустите левый Ctrl чтобы слушать");
    InsertStringRUS(IDS_LISTEN, "Слушайте, нажмите и удерживайте левый Ctrl чтобы говорить");
    InsertStringRUS(IDS_OFF_LSC, "Выключить ГГС");
    InsertStringRUS(IDS_OFF, "Выкл.");
    InsertStringRUS(IDS_ON, "Вкл.");
    InsertStringRUS(IDS_OUTPUT_OFF, "Выключить выход");
    InsertStringRUS(IDS_OUTPUT_ON, "Включить выход");
    InsertStringRUS(IDS_USER_OFF, "Выкл.пользовательский выход");
    InsertStringRUS(IDS_USER_ON, "Вкл.пользовательский выход");
    InsertStringRUS(IDS_USER_OUTPUT_OFF, "Выключить пользовательский выход");
    InsertStringRUS(IDS_USER_OUTPUT_ON, "Включить пользовательский выход");
    InsertStringRUS(IDS_NOT_TAKEN, "Работающий Kordale не принял лифт; он может быть не показан");
    InsertStringRUS(IDS_SHM_FOREIGN, "Блок разделяемой памяти не является личным блоком этого пользователя");
    InsertStringRUS(IDS_SHM_REMOVE, "Удалите файл (это может сделать его владелец или администратор):");
    InsertStringRUS(IDS_KEY_PHRASE, "Не удалось получить ключ блока из парольной фразы");
    // LaunchProblem returns this one when neither Ident nor PortDisp is above 0; the letters are
    // those ReadLaunchParams reads for the relay port and the unit's node, address and port.
    InsertStringRUS(IDS_NO_LIFT, "Лифт не задан: нужен порт ретранслятора (-v) или узел блока лифта (-g) с его адресом (-e) и портом (-h)");
    // The colon leads to the peer; LaunchPeerText begins with a blank, so none is needed here.
    InsertStringRUS(IDS_BAD_PEER, "По адресу и порту лифта связь невозможна, лифт не показан:");
    // NoticeText adds a blank and the system's reason after this colon.
    InsertStringRUS(IDS_SEND_FAILED, "Данные лифту не отправляются, проверьте его адрес и сеть:");
    InsertStringRUS(IDS_TALK_ENDED, "Разговор завершён другой стороной");
    InsertStringRUS(IDS_NO_V7_VOICE, "Блок лифта не сообщил, что принимает голос монитора по V7; разговор невозможен:");
    InsertStringRUS(IDS_YES, "Да");
    InsertStringRUS(IDS_NO, "Нет");
    InsertStringRUS(IDS_TALK_LINK_BACK, "Связь с лифтом восстановлена, разговор завершён");
    // A label's identifier is the base plus the mode number, so 13410 to 13424 are taken and no
    // other text may use them.
    InsertStringRUS(IDS_MODE_LABEL + 0, "НР");
    // Hyphens and line ends are set by hand to break the word for its picture; labels here have up
    // to three lines.
    InsertStringRUS(IDS_MODE_LABEL + 1, "Погру-\nзка");
    InsertStringRUS(IDS_MODE_LABEL + 2, "Пожар");
    InsertStringRUS(IDS_MODE_LABEL + 3, "Реви-\nзия");
    InsertStringRUS(IDS_MODE_LABEL + 4, "Из МП");
    InsertStringRUS(IDS_MODE_LABEL + 5, "МП1");
    InsertStringRUS(IDS_MODE_LABEL + 6, "Ввод\nпарам.");
    InsertStringRUS(IDS_MODE_LABEL + 7, "МП2");
    InsertStringRUS(IDS_MODE_LABEL + 8, "Кор-\nректи-\nровка");
    InsertStringRUS(IDS_MODE_LABEL + 9, "Утро");
    InsertStringRUS(IDS_MODE_LABEL + 10, "Вечер");
    InsertStringRUS(IDS_MODE_LABEL + 11, "С про-\nводни-\nком");
    InsertStringRUS(IDS_MODE_LABEL + 12, "Дист.\nвыкл.");
    InsertStringRUS(IDS_MODE_LABEL + 13, "Авария");
    InsertStringRUS(IDS_MODE_LABEL + 14, "Сейсмо\nопасн.");
}
