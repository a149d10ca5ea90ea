<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="tiles" tilewidth="40" tileheight="40" tilecount="32" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image width="40" height="40" source="tiles/dirt.png"/>
 </tile>
 <tile id="1">
  <image width="40" height="40" source="tiles/rock.png"/>
 </tile>
 <tile id="2">
  <image width="40" height="5" source="tiles/grass5.png"/>
 </tile>
 <tile id="3">
  <image width="40" height="10" source="tiles/grass10.png"/>
 </tile>
 <tile id="4">
  <image width="40" height="15" source="tiles/grass15.png"/>
 </tile>
 <tile id="5">
  <image width="40" height="20" source="tiles/grass20.png"/>
 </tile>
 <tile id="6">
  <image width="40" height="25" source="tiles/grass25.png"/>
 </tile>
 <tile id="7">
  <image width="40" height="30" source="tiles/grass30.png"/>
 </tile>
 <tile id="8">
  <image width="40" height="35" source="tiles/grass35.png"/>
 </tile>
 <tile id="9">
  <image width="40" height="40" source="tiles/grass40.png"/>
 </tile>
 <tile id="10">
  <image width="40" height="5" source="tiles/stone5.png"/>
 </tile>
 <tile id="11">
  <image width="40" height="10" source="tiles/stone10.png"/>
 </tile>
 <tile id="12">
  <image width="40" height="15" source="tiles/stone15.png"/>
 </tile>
 <tile id="13">
  <image width="40" height="20" source="tiles/stone20.png"/>
 </tile>
 <tile id="14">
  <image width="40" height="25" source="tiles/stone25.png"/>
 </tile>
 <tile id="15">
  <image width="40" height="30" source="tiles/stone30.png"/>
 </tile>
 <tile id="16">
  <image width="40" height="35" source="tiles/stone35.png"/>
 </tile>
 <tile id="17">
  <image width="40" height="40" source="tiles/stone40.png"/>
 </tile>
 <tile id="18">
  <image width="40" height="40" source="tiles/front.png"/>
 </tile>
 <tile id="19">
  <image width="40" height="40" source="tiles/jg1.png"/>
 </tile>
 <tile id="20">
  <image width="40" height="40" source="tiles/jg2.png"/>
 </tile>
 <tile id="21">
  <image width="40" height="40" source="tiles/c_far.png"/>
 </tile>
 <tile id="22">
  <image width="40" height="40" source="tiles/c_near.png"/>
 </tile>
 <tile id="23">
  <image width="40" height="40" source="tiles/a_far.png"/>
 </tile>
 <tile id="24">
  <image width="40" height="40" source="tiles/a_near.png"/>
 </tile>
 <tile id="25">
  <image width="40" height="40" source="tiles/b_far.png"/>
 </tile>
 <tile id="26">
  <image width="40" height="40" source="tiles/b_near.png"/>
 </tile>
 <tile id="27">
  <image width="40" height="40" source="tiles/d_far.png"/>
 </tile>
 <tile id="28">
  <image width="40" height="40" source="tiles/d_near.png"/>
 </tile>
 <tile id="29">
  <image width="40" height="40" source="tiles/e_far.png"/>
 </tile>
 <tile id="30">
  <image width="40" height="40" source="tiles/e_near.png"/>
 </tile>
 <tile id="31">
  <image width="40" height="40" source="tiles/water.png"/>
 </tile>
</tileset>
