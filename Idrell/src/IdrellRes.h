// Text ids of the V5 firmware programmer (4101..4206 and 4208; 4209 and 4210 are our own).
#pragma once

void Idrell_rc();
void IdrellENU_rc();

enum : unsigned short
{
    IDS_ID_PAGE_CLEAR = 4102,
    IDS_ID_NO_SLOT = 4104,
    IDS_ID_NO_OPERATION = 4106,
    IDS_ID_OPEN_FILE = 4130,
    IDS_ID_NOT32 = 4132,
    IDS_ID_ACTIVATE = 4144,
    IDS_ID_FILTER = 4167,
    IDS_ID_FILE_TITLE = 4168,
    IDS_ID_ASK_CANCEL = 4185,
    IDS_ID_PAGE_MISSING = 4186,
    IDS_ID_IFD_CRC = 4191,
    IDS_ID_NO_IFD = 4192,
    IDS_ID_PAGE = 4199,
    IDS_ID_LOADER = 4200,
    IDS_ID_HDR_LENGTH = 4201,
    IDS_ID_HDR_HARD = 4202,
    IDS_ID_HDR_SOFT = 4203,
    IDS_ID_HDR_DESCR = 4204,
    IDS_ID_REFRESH = 4205,
    IDS_ID_ABOUT = 4206,
    IDS_ID_DESCRIPTION = 4208,
    IDS_ID_OTHER_DEVICE = 4210,
};
