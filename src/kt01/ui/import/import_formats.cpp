/*
 * Builds the table of foreign timetable formats from which the import wizard makes its radio
 * buttons. Each row ties a key and a label to the kind of input to pick, the title of that picker
 * and the converter that the wizard runs once both paths are known. Labels are resolved while the
 * table is built, but the picker title stays a pointer to a catalogue method and is resolved only
 * when the picker opens.
 */
#include "kt01/ui/import/import_formats.h"

#include "generated/messages.h"
#include "kt01/import_export/additio/additio_converter_service.h"
#include "kt01/import_export/asc/asc_converter_service.h"
#include "kt01/import_export/brevant/brevant_converter_service.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/ghc/penalara_converter_service.h"
#include "kt01/import_export/timetabler/timetabler_converter_service.h"
#include "kt01/import_export/untis/untis_gpu_converter_service.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"

namespace kt {

// Rows are filled by position: key, label, input kind, picker title, converter. Row order is also
// the order of the wizard's fallback, which takes the first row with a converter. Keys must be
// unique, since the wizard finds its buttons by key, and "template" must match the key under which
// the wizard places its download hint.
std::vector<ImportFormat> importFormats()
{
    using Input = ImportFormat::Input;
    // A converter joins its row here; `{}` keeps the row shown but disabled. Labels that say what
    // is read besides the program's name come from the catalogue, in the language of the moment.
    // clang-format off
    return {
        {QStringLiteral("brevant"), QStringLiteral("Brevant (.hor)"), Input::file, &S::importWizardDialogSelectHorFile, BrevantConverterService::converter()},
        {QStringLiteral("penalara"), QStringLiteral("Peñalara GHC (.xml)"), Input::file, &S::importWizardDialogSelectPenalaraFile, PenalaraConverterService::converter()},
        {QStringLiteral("asc"), QStringLiteral("aSc TimeTables (.xml)"), Input::file, &S::importWizardDialogSelectXmlFile, AscConverterService::converter()},
        {QStringLiteral("additio"), QStringLiteral("Additio (.csv)"), Input::file, &S::importWizardDialogSelectCsvFile, AdditioConverterService::converter()},
        {QStringLiteral("untis"), appStrings()->importWizardDialogFormatUntis(), Input::folder, &S::importWizardDialogSelectUntisFolder, UntisGpuConverterService::converter()},
        {QStringLiteral("fet"), QStringLiteral("FET (.fet)"), Input::file, &S::importWizardDialogSelectFetFile, FetConverterService::converter()},
        {QStringLiteral("timetabler"), QStringLiteral("TimeTabler (.csv)"), Input::file, &S::importWizardDialogSelectTimetablerFile, TimetablerConverterService::converter()},
        {QStringLiteral("template"), appStrings()->importWizardDialogFormatTemplate(), Input::file, &S::importWizardDialogSelectTemplateFile, ExcelTemplateConverterService::converter()},
    };
    // clang-format on
}

}  // namespace kt
