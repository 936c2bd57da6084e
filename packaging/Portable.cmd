@echo off
rem Starts Tockwise with its alarms, settings and log kept in this folder
rem (the /d= switch), so that the whole folder can travel on a USB stick.
start "" "%~dp0Tockwise.exe" /d=
