#!/usr/bin/python3
"""Writes a text preset of the older families with Python's configparser: python3 write_preset_ini.py OUT.

Sections and keys are written in mixed case (optionxform keeps it as given); the values mix numbers with
trailing text, signs, blanks, quotes, an over-long text and values without digits."""
import configparser
import sys

cp = configparser.ConfigParser(interpolation=None)
cp.optionxform = str

cp["iddata"] = {
    "IDData[0]": "7",
    "iddata[1]": "1",
    "IDDATA[2]": "12abc",
    "IDData[3]": "-16",
    "IDData[4]": "+9",
    "IDData[5]": "   42",
    "IDData[60]": "1",
    "IDData[62]": "x5",
    "IDData[77]": "300",
    "IDData[100]": "99999999999",
    "IDData[179]": "-3.9",
    "IDData[180]": "55",
}
cp["ImageWndSideRate"] = {"ImageWndSideRate[0]": "0.5", "IMAGEWNDSIDERATE[39]": "2.5e-1"}
cp["OSDSTRING"] = {
    "OSDString[0][0]": "Camera 1",
    "osdstring[1][2]": "a=b;c",
    "OSDString[2][1]": '"quoted"',
    "OSDString[3][3]": "x" * 300,
}
cp["RouterOSDString"] = {
    "RouterSourceOSD[9][3]": "Src",
    "RouterOSDx[2]": "15",
    "RouterOSDy[2]": "16",
    "RouterOSDSize[2]": "3",
    "RouterOSDFontColor[2]": "4",
    "routerosdfontbackgroundcolor[9]": "5",
    "RouterOSDnChar[0]": "6",
}
cp["ImageWndCropSideRate"] = {
    "ImageWndCropSideRate[0]": "0.125",
    "ImageWndCropSideRate[4]": ".5",
    "ImageWndCropSideRate[5]": "-0.25",
    "ImageWndCropSideRate[6]": "1.5e-1x",
    "ImageWndCropSideRate[7]": "7e",
    "ImageWndCropSideRate[8]": "nan",
    "ImageWndCropSideRate[79]": "abc",
}
with open(sys.argv[1], "w", encoding="ascii", newline="\r\n") as f:
    cp.write(f)
