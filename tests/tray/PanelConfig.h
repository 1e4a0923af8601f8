#ifndef PANEL_CONFIG_H
#define PANEL_CONFIG_H

// A real panel (xfce4-panel) with nothing on it but a tray, along the top
// of the screen; its settings daemon must run first.
inline const char* const kPanelProgram = "/usr/bin/xfce4-panel";
inline const char* const kXfconfDaemon =
	"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";

// Its channel, as xfce4-panel.xml under xfconf/xfce-perchannel-xml.
inline const char* const kPanelConfig =
	"<?xml version='1.0' encoding='UTF-8'?>\n"
	"<channel name='xfce4-panel' version='1.0'>\n"
	" <property name='configver' type='int' value='2'/>\n"
	" <property name='panels' type='array'>\n"
	"  <value type='int' value='1'/>\n"
	"  <property name='panel-1' type='empty'>\n"
	"   <property name='position' type='string' value='p=8;x=0;y=0'/>\n"
	"   <property name='length' type='uint' value='100'/>\n"
	"   <property name='position-locked' type='bool' value='true'/>\n"
	"   <property name='size' type='uint' value='30'/>\n"
	"   <property name='plugin-ids' type='array'>\n"
	"    <value type='int' value='1'/>\n"
	"   </property>\n"
	"  </property>\n"
	" </property>\n"
	" <property name='plugins' type='empty'>\n"
	"  <property name='plugin-1' type='string' value='systray'/>\n"
	" </property>\n"
	"</channel>\n";

#endif
