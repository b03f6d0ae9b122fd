// English texts of the V5 firmware programmer.
#include "IdrellRes.h"

#include "text/StringTable.h"

namespace {
void Insert(int id, const char* text) { InsertStringENU(id, text); }
}  // namespace

void IdrellENU_rc()
{
    Insert(4101, "&About Idrex...");
    Insert(4102, "Page clear");
    Insert(4103, "Set pase as current");
    Insert(4104, "Not defined parameter -s<LU_slot_numbers>");
    Insert(4105, "Cancel");
    Insert(4106, "Not operation");
    Insert(4107, "Cancel");
    Insert(4108, "Violation data fragmentation - expected fragmrnt number %d, received %d");
    Insert(4109, "Not answers for query general parameters IAP modules");
    Insert(4110, " parameters pages %d");
    Insert(4111, "Not answers for query");
    Insert(4112, "Refresh");
    Insert(4113, "Not answers for query pages status");
    Insert(4114, "Device not support IAP or not reply");
    Insert(4115, "%d - clear pages %d");
    Insert(4116, "%d:%d:%d:%d - clear pages %d");
    Insert(4117, " BEGINNING");
    Insert(4118, " pages %d");
    Insert(4119, "Clearing");
    Insert(4120, "Not answers for clearings query");
    Insert(4121, "Refresh");
    Insert(4122, "Not answers for descriptors query");
    Insert(4123, " ENDING");
    Insert(4124, "%d - activation pages %d");
    Insert(4125, "%d:%d:%d:%d - activation pages %d");
    Insert(4126, "Activation");
    Insert(4127, "Not answers for query loader activations");
    Insert(4128, "Not answers for activations query");
    Insert(4129, "Loading");
    Insert(4130, "Error open file ");
    Insert(4131, "Error during size file determination ");
    Insert(4132, "Size files microprograms images not divisible by 32");
    Insert(4133, "%d - load in pages %d files %s");
    Insert(4134, "%d:%d:%d:%d - load in pages %d files %s");
    Insert(4135, "Error reading file ");
    Insert(4136, "Size data reades less 32 bytes");
    Insert(4137, "f.%d/%d");
    Insert(4138, "Not answers for query writing in pages %d fragments %d");
    Insert(4139, " status pages %d");
    Insert(4140, "Not answers for refreshings query");
    Insert(4141, " descriptors pages %d");
    Insert(4142, "Read");
    Insert(4143, "Not answers for reads query");
    Insert(4144, "Activate");
    Insert(4145, "Distorted message with general parameters IAP modules");
    Insert(4146, "Erroneous message with general parameters IAP modules");
    Insert(4147, "Distorted message with descriptors pages");
    Insert(4148, "Erroneous message with descriptors pages");
    Insert(4149, "Error during pages clearing");
    Insert(4150, "Error during fragments writing");
    Insert(4151, "Error during pages activation");
    Insert(4152, "Error during pages status refreshing");
    Insert(4153, "Missing");
    Insert(4154, "Load");
    Insert(4155, "Menu");
    Insert(4156, "Clear");
    Insert(4157, "Garbage");
    Insert(4158, "Attempt writing in no erased pages memory");
    Insert(4159, "Erroneous microprogram (bad hider CRC)");
    Insert(4160, "Attempt writing in active pages memory");
    Insert(4161, "Pages number is not exists");
    Insert(4162, "Attempt writing without process initialization");
    Insert(4163, "Write is impossible");
    Insert(4164, "Previous query not execute");
    Insert(4165, "Attempt erase active pages memory");
    Insert(4166, "Attempt activate empty pages memory");
    Insert(4167, "Microprogram images(*.b%02X)|*.b%02X||");
    Insert(4168, "Select Microprogram files");
    Insert(4169, "Page is busy");
    Insert(4170, "Active is impossible - other pases is busy");
    Insert(4171, "pag.%d");
    Insert(4172, "Empty");
    Insert(4173, "Status refreshing or job cancel");
    Insert(4174, "Flag activity loaders");
    Insert(4175, "Required loaders hardware");
    Insert(4176, "Required loaders software");
    Insert(4177, "Loaders activation");
    Insert(4178, " pages %d");
    Insert(4179, "Activity flags");
    Insert(4180, "Status or size");
    Insert(4181, "Required hardware");
    Insert(4182, "Required software");
    Insert(4183, "Descriptor");
    Insert(4184, "Button operations for pages %d");
    Insert(4185, "Cancel operations ?");
    Insert(4186, "Page is missing in devices");
    Insert(4187, " Attention! Recommended disable NVRAM, continue activate microprogams ?");
    Insert(4188, "Error input data IAP service");
    Insert(4189, "Missing FLASH memory (for CM3)");
    Insert(4190, "The prohibition of erasing pages 1 of memory with data (for CM3)");
    Insert(4191, "Invalid IFD checksum of firmware descriptor");
    Insert(4192, "Firmware does not contain a descriptor, loading this firmware may damage device");
    Insert(4193, "No response to request of descriptor of device processors");
    Insert(4194, "Incorrect localization (variant) of firmware, need %d, in file %d");
    Insert(4195, "Firmware for invalid variant of processor, need %d, in file %d");
    Insert(4196, "Firmware for invalid number of processor");
    Insert(4197, "Message with of descriptors of processors of device garbled");
    Insert(4198, "Message with of descriptors of processors of device received with an error");
    Insert(4199, "Page");
    Insert(4200, "Loader");
    Insert(4201, "File length");
    Insert(4202, "Hardware part");
    Insert(4203, "Software part");
    Insert(4204, "Descriptor");
    Insert(4205, "Refresh");
    Insert(4206, "&About Zandor");
    Insert(4208, "Loading firmware into Lemdar devices ");
    // Not in the original tables: an activation that the device does not confirm.
    Insert(4209, "Page %d did not become current after activation");
    // Not in the original tables: an image built for another device.
    Insert(4210, "Firmware for another type or model of device, need %d.%d.%d, in file %d.%d.%d");
    Insert(4211, "Not a regular file (a pipe, device or folder): ");
    Insert(4212, "The length in the firmware descriptor (%d) is not the file's length (%d): ");
    Insert(4213, "firmware loaded and activated");
    Insert(4214, "load cancelled");
    Insert(4215, "load failed");
    Insert(4216, "firmware not loaded");
    Insert(4217, "not started");
    Insert(4218, "the device runs this version or a newer one");
    Insert(4220, "Partly written");
    Insert(4223, "firmware loaded, activation not confirmed");
    Insert(4221, "the image is of another major version (%d), the device runs %d");
    Insert(4222, "the image is older than the device's firmware: %d.%d.%d, the device runs %d.%d.%d");
}
