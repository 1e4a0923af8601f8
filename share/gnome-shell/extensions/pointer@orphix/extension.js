// Answers orphix's question where the pointer is, on the shell's own bus
// connection: nothing runs until it asks.
import Gio from 'gi://Gio';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const kInterface = `<node>
  <interface name="org.orphix.Pointer">
    <method name="GetPosition">
      <arg type="i" direction="out" name="x"/>
      <arg type="i" direction="out" name="y"/>
    </method>
  </interface>
</node>`;

export default class PointerAnswer extends Extension {
    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(kInterface, this);
        this._exported.export(Gio.DBus.session, '/org/orphix/Pointer');
    }

    disable() {
        this._exported.unexport();
        this._exported = null;
    }

    GetPosition() {
        const [x, y] = global.get_pointer();
        return [x, y];
    }
}
