// Resource and control ids shared by the resource script and the code.
#pragma once

#define IDS_DESCRIPTION 1
#define IDB_LOGO_SMALL 103
#define IDI_ZINTRA 104
#define IDD_CONFIG 2003

#define IDC_DISP_LOGO 1013
#define IDC_COUNT_SPIN 1014
#define IDC_MIRAGE 1015
#define IDC_COUNT 1016
#define IDC_KIND_FIRST 1019
#define IDC_KIND_ALL 1031
